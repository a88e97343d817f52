// The protocol registry, the URL checker, the built-in parts, the test
// socket protocol and the registries' reset.
#include <cstring>
#include <memory>

#include "vm/services/connection/parts.h"
#include "vm/services/connection/protocol_registry.h"
#include "vm/services/connection/system_package.h"
#include "vm/services/connection/tests/connection_fixture.h"
#include "vm/services/connection/url_checker.h"
#include "vm/services/lifecycle/timer_resume.h"
#include "vm/services/lifecycle/vm_hooks.h"

namespace {

using Registries = ConnectionTest;

// Shared by the three spellings of http below.
constexpr char kHttpClass[] = "jp.co.orvex.cldc.io.j2me.http.HttpConnectionImpl";

// Lookups fold the letter case of the asked scheme. A prefix, a longer name, the empty string and
// a null protocol all find nothing.
TEST_F(Registries, SchemesMatchWithoutRegardToLetterCase) {
  vsParts_initializeAll();
  struct Case {
    const char* protocol;
    const char* className;  // null: none
  };
  const Case cases[] = {
      {"http", kHttpClass},
      {"HTTP", kHttpClass},
      {"hTtP", kHttpClass},
      {"https", "jp.co.orvex.cldc.io.j2me.http.HttpsConnectionImpl"},
      {"resource", "com.vostel.io.j2me.resource.Protocol"},
      {"socket", "jp.co.orvex.cldc.io.j2me.socket.SocketConnectionFactory"},
      {"SSL", "jp.co.orvex.cldc.io.j2me.securesocket.SecureConnectionImpl"},
      {"sms", "jp.co.orvex.cldc.wireless.messaging.SMSConnectionImpl"},
      {"cbs", "jp.co.orvex.cldc.wireless.messaging.CBSConnectionImpl"},
      {"htt", nullptr},
      {"httpx", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  };
  // A case that expects null is checked by pointer, any other by string contents. A failure prints
  // the protocol, or "(null)".
  for (const Case& c : cases) {
    const char* found = vsGenericConnection_getClassName(c.protocol);
    if (c.className == nullptr)
      EXPECT_EQ(found, nullptr) << (c.protocol ? c.protocol : "(null)");
    else
      EXPECT_STREQ(found, c.className) << c.protocol;
  }
}

// A second registration of a name that differs only in case is refused, as are a null protocol and
// a null class name. The first registration stays in force.
TEST_F(Registries, RefusalsOfTheRegistry) {
  const Outcome again = capture([] {
    EXPECT_EQ(vsGenericConnection_register("sms", "a.Sms"), 0);
    EXPECT_EQ(vsGenericConnection_register("SMS", "b.Sms"), -1);
    EXPECT_EQ(vsGenericConnection_register(nullptr, "b.Sms"), -1);
    EXPECT_EQ(vsGenericConnection_register("x", nullptr), -1);
  });
  // The duplicate message names the protocol as the refused call spelled it ("SMS"). The refusals
  // of null arguments do not write this line.
  EXPECT_EQ(count(again.trace, "vsGenericConnection: Error!! SMS is already registered.\n"), 1u)
      << again.trace;
  EXPECT_STREQ(vsGenericConnection_getClassName("Sms"), "a.Sms");

  // One slot already holds sms, so the loop's kVsProtocol_entries - 1 names fill the table and the
  // next name is refused.
  const Outcome full = capture([] {
    char name[16];
    for (int i = 1; i < kVsProtocol_entries; ++i) {
      std::snprintf(name, sizeof name, "p%d", i);
      EXPECT_EQ(vsGenericConnection_register(name, "c.P"), 0) << name;
    }
    EXPECT_EQ(vsGenericConnection_register("p21", "c.P"), -1);
  });
  EXPECT_EQ(count(full.trace, "vsGenericConnection: Could not register. table is over."), 1u) << full.trace;
  // Apart from the overflow line, no line in the trace mentions vsGenericConnection, so successful
  // registrations write nothing.
  EXPECT_EQ(count(full.trace, "vsGenericConnection"), 1u) << full.trace;
  EXPECT_STREQ(vsGenericConnection_getClassName("P19"), "c.P");
  EXPECT_EQ(vsGenericConnection_getClassName("p21"), nullptr);

  // Initialization empties the table, so the sms entry is gone.
  vsGenericConnection_initialize();
  EXPECT_EQ(vsGenericConnection_getClassName("sms"), nullptr);
}

TEST_F(Registries, TheRegistryKeepsItsOwnCopies) {
  {
    auto protocol = std::make_unique<char[]>(8);
    auto className = std::make_unique<char[]>(16);
    std::strcpy(protocol.get(), "btspp");
    std::strcpy(className.get(), "a.b.Bluetooth");
    ASSERT_EQ(vsGenericConnection_register(protocol.get(), className.get()), 0);
    std::memset(className.get(), 'x', 15);  // then freed: a kept pointer would read freed memory
  }
  // The lookup is made after both source buffers were overwritten and freed, so it only succeeds
  // on a copy kept by the registry.
  EXPECT_STREQ(vsGenericConnection_getClassName("BTSPP"), "a.b.Bluetooth");
  auto asked = std::make_unique<char[]>(8);
  std::strcpy(asked.get(), "btspp");
  // The duplicate is found against the kept copy, and the message again uses the name as asked.
  const Outcome again = capture([&] { EXPECT_EQ(vsGenericConnection_register(asked.get(), "c.D"), -1); });
  EXPECT_EQ(count(again.trace, "btspp is already registered"), 1u) << again.trace;
}

// The test socket protocol is registered before the parts. The parts' own socket registration is
// then refused with one message, yet initialization still returns 0 and does not stop. Later
// registrations, such as http, still happen, and a second registration of the test protocol is
// refused.
TEST_F(Registries, KindZeroTestSocketProtocolStaysForTheRun) {
  ASSERT_EQ(vsTck_registerSocketProtocol(), 0);
  const Outcome parts = capture([] { EXPECT_EQ(vsParts_initializeAll(), 0); });
  EXPECT_FALSE(parts.stopped) << parts.trace;
  EXPECT_STREQ(vsGenericConnection_getClassName("socket"), "com.vostel.tck.socket2http.Protocol");
  EXPECT_EQ(count(parts.trace, "vsGenericConnection: Error!! socket is already registered.\n"), 1u)
      << parts.trace;
  EXPECT_STREQ(vsGenericConnection_getClassName("http"), kHttpClass);
  const Outcome twice = capture([] { EXPECT_EQ(vsTck_registerSocketProtocol(), -1); });
  EXPECT_EQ(count(twice.trace, "socket is already registered"), 1u) << twice.trace;
}

// The MIDP part registers the Timer's hook table: a resume sets its flag.
TEST_F(Registries, MidpPartRegistersTheTimerHook) {
  // The fixture starts every test with the VM variables of a fresh run, so
  // the flag is 0 whatever ran before.
  ASSERT_EQ(vsTimer_resumeRequested(), 0);
  // Emptying the hook table first means the Resumed call can only reach hooks the parts register.
  // The reset at the end empties the table again.
  vsVmHooks_reset();
  vsParts_initializeAll();
  // The Timer's hook, registered by the MIDP part, sets the flag checked next.
  vsVmHooks_call(VsVmHookKind::Resumed);
  EXPECT_EQ(vsTimer_resumeRequested(), 1);
  vsVmHooks_reset();
}

// The checker holds a single class name. Null is refused with a message, and a later registration
// replaces the current name, writes a warning and is reported as success.
TEST_F(Registries, UrlCheckerIsOneNameReplacedWithAWarning) {
  EXPECT_EQ(vsURLChecker_getClassName(), nullptr);
  const Outcome null = capture([] { EXPECT_EQ(vsURLChecker_registerClassName(nullptr), -1); });
  EXPECT_EQ(count(null.trace,
                  "vsURLChecker: Invalid parameter passed to vsURLChecker_registerClassName() - "
                  "className is NULL.\n"),
            1u)
      << null.trace;
  vsMidp_registerURLChecker();
  EXPECT_STREQ(vsURLChecker_getClassName(), "jp.co.orvex.cldc.io.MIDPURLChecker");
  const Outcome over = capture([] { EXPECT_EQ(vsURLChecker_registerClassName("a.Checker"), 0); });
  EXPECT_EQ(count(over.trace, "vsURLChecker: Overwrite a.Checker with jp.co.orvex.cldc.io.MIDPURLChecker."),
            1u)
      << over.trace;
  EXPECT_STREQ(vsURLChecker_getClassName(), "a.Checker");
}

// One reset clears the protocol table, the URL checker and the system package lists.
TEST_F(Registries, TheResetEmptiesEveryRegistry) {
  static const char* const kList[] = {"org.acme.", nullptr};
  vsParts_initializeAll();
  vsSystemPackage_register(kList);
  ASSERT_NE(vsURLChecker_getClassName(), nullptr);
  // The class name uses slashes, yet it matches the registered dotted prefix.
  ASSERT_EQ(vsSystemPackage_isSystemClass("org/acme/Tool", "/app.jar"), 1);
  vsConnection_resetRegistries();
  EXPECT_EQ(vsGenericConnection_getClassName("http"), nullptr);
  EXPECT_EQ(vsURLChecker_getClassName(), nullptr);
  EXPECT_EQ(vsSystemPackage_isSystemClass("org/acme/Tool", "/app.jar"), 0);
  // Five fresh lists fit again: the MIDP part's empty one and four more.
  const Outcome lists = capture([] {
    vsMidp_registerSystemPackages();
    for (int i = 0; i < 4; ++i) vsSystemPackage_register(kList);
  });
  // The capture's stopped flag stays false only if none of the five registrations ended the
  // captured run.
  EXPECT_FALSE(lists.stopped);
}

}  // namespace
