// The push port against a live Sentrel on a fresh device root (phone
// +15550001, a loopback SMS centre) with two installed suites, "Push" and
// "Other" of vendor "Test": what a registration writes, the port's answers,
// the information and listing hand-overs (recorded here in place of the
// natives' push list) and one alarm per MIDlet.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "ce/core/thread.h"
#include "ce/device/init.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/devroot.h"
#include "ce/testing/smscrunner.h"
#include "ce/user/message.h"
#include "ce/user/window.h"
#include "port/jk_push.h"
#include "sentrel/client/sentrellib.h"
#include "sentrel/common/errors.h"
#include "sentrel/pushstore.h"
#include "storage/installer.h"
#include "storage/suitestore.h"
#include "storage/tests/install_fixture.h"
#include "vm/core/loader/tests/zip_builder.h"

namespace {

// The device's phone number, given to the device at init and used as the destination of the
// listing test's message.
constexpr char kPhone[] = "+15550001";
// The Unix epoch counted in 100-nanosecond units from 1601. The alarm test adds milliseconds times
// 10000 to it.
constexpr uint64_t kUnixEpochFileTime = 116444736000000000ull;

// The push list's side, recorded: a listing's URLs, an information's texts.
JkPushList* const kList = reinterpret_cast<JkPushList*>(0x1000);
// gQueued and gInfo record what the port hands over. gAccept is the answer both hand-overs give
// back; 0 makes them refuse, and SetUp sets it back to 1.
std::vector<std::u16string> gQueued;
std::vector<std::u16string> gInfo;
int32_t gAccept = 1;

// A text with null chars becomes an empty string.
std::u16string str(const JkPushText& t) {
  return t.chars != nullptr
             ? std::u16string(reinterpret_cast<const char16_t*>(t.chars), static_cast<size_t>(t.length))
             : std::u16string();
}

}  // namespace

// Checks that the port passes on the list placeholder the tests gave it, and appends each queued
// URL in the order it is handed over.
int32_t vsPush_queueIncoming(JkPushList* list, const uint16_t* chars, int32_t length, const JkPushSuite*) {
  EXPECT_EQ(list, kList);
  gQueued.emplace_back(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length));
  return gAccept;
}

// Replaces gInfo with four texts, in this order: MIDlet, filter, suite name, vendor.
int32_t vsPush_fillConnectionInfo(JkPushList*, const JkPushInfo* info) {
  gInfo = {str(info->midlet), str(info->filter), str(info->suite.name), str(info->suite.vendor)};
  return gAccept;
}

namespace {

// Eight fixed slots of 64 UTF-16 units. text() copies a string into a slot without a terminator.
// Each string must fit in 64 units, and reusing a slot overwrites the text held there.
// Registrations use slots 0 to 2, alarms use slot 1, and a suite uses slots 6 and 7.
uint16_t gUnits[8][64];

JkPushText text(int slot, const std::u16string& s) {
  s.copy(reinterpret_cast<char16_t*>(gUnits[slot]), s.size());
  return {gUnits[slot], static_cast<int32_t>(s.size())};
}

// The vendor is always "Test", the vendor of both installed suites.
JkPushSuite suite(const std::u16string& name) { return {text(6, name), text(7, u"Test")}; }

// The MIDlet is always "PushMidlet", and the filter defaults to "*".
int32_t registerPort(const std::u16string& url, const std::u16string& name,
                     const std::u16string& filter = u"*") {
  const JkPushRegistration r{text(0, url), text(1, u"PushMidlet"), text(2, filter), suite(name)};
  return JkPushRegisterConnection(&r);
}

int32_t unregisterPort(const std::u16string& url) {
  return JkPushUnregisterConnection(reinterpret_cast<const uint16_t*>(url.data()),
                                    static_cast<int32_t>(url.size()));
}

// gInfo is cleared first, so a call that never reaches the fill leaves it empty.
int32_t info(const std::u16string& url) {
  gInfo.clear();
  return JkPushGetConnectionInfo(reinterpret_cast<const uint16_t*>(url.data()),
                                 static_cast<int32_t>(url.size()), kList);
}

// gQueued is cleared first, so the result holds only this listing's URLs. The port's own answer
// comes back through answer.
std::vector<std::u16string> list(const std::u16string& name, int32_t flags, int32_t* answer) {
  gQueued.clear();
  const JkPushSuite s = suite(name);
  *answer = JkPushListConnections(&s, flags, kList);
  return gQueued;
}

// The millisecond time is split into its low and high 32-bit halves. For example, 4102444800000
// becomes high 955 and low 751032320.
int32_t alarm(const std::u16string& midlet, const std::u16string& name, int64_t ms, int64_t* previous) {
  const JkPushAlarm a{text(1, midlet), static_cast<uint32_t>(ms), static_cast<uint32_t>(ms >> 32),
                      suite(name)};
  return JkPushRegisterAlarm(&a, previous);
}

// The JAD repeats the manifest attributes and takes MIDlet-Jar-Size from the built JAR, so the two
// agree. The JAR holds the manifest and a 64-byte class. A negative answer counts as a failed
// install in SetUpTestSuite.
int32_t install(const std::string& name) {
  const std::string attributes =
      "MIDlet-Name: " + name +
      "\nMIDlet-Vendor: Test\nMIDlet-Version: 1.0\nMIDlet-1: P, /p.png, PushMidlet\n"
      "MicroEdition-Profile: MIDP-2.0\nMicroEdition-Configuration: CLDC-1.1\n";
  const std::string manifest = "Manifest-Version: 1.0\n" + attributes;
  const std::vector<uint8_t> jar = buildZip({{"META-INF/MANIFEST.MF", {manifest.begin(), manifest.end()}},
                                             {"PushMidlet.class", std::vector<uint8_t>(64, 0xCA)}});
  const std::string jad =
      attributes + "MIDlet-Jar-URL: p.jar\nMIDlet-Jar-Size: " + std::to_string(jar.size()) + "\n";
  MemorySource jadSource(jad);
  MemorySource jarSource(std::string(jar.begin(), jar.end()));
  return ojms_installDirect(jadSource.get(), jarSource.get());
}

// The SMS centre, device root and both installed suites are shared by every test in the suite, and
// registrations and alarms stay between tests, so each test removes what it creates.
class PushRegistryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The device binary's path is set before init. The centre is started first because its address
    // is passed to vsCeDevice_init.
    setenv("CE_DEVICE_BIN", (vsCeTest_selfDirectory() + "/../bin/cedevice").c_str(), 1);
    centre_ = new CeSmsCentre(vsCeTest_selfDirectory() + "/../bin/smsc");
    ASSERT_TRUE(centre_->started());
    root_ = new CeDeviceRoot();
    ASSERT_EQ(vsCeDevice_init(root_->path(), {kPhone, centre_->address()}), 0);
    // A message to a registered port starts the manager with "-N": here a
    // program that ends at once, so no manager and VM outlive the suite.
    ASSERT_EQ(vsCeDevice_link(root_->path(), vsCeTest_selfDirectory() + "/../bin/cedevice",
                              {{"\\Program Files\\Vostel\\Vostel_AMS.exe", "/bin/true"}}),
              0);
    // The storage layer is initialised before the two installs. pushId_ keeps the "Push" suite's
    // id for the command-line check.
    ASSERT_EQ(ojms_init(), 0);
    pushId_ = install("Push");
    ASSERT_GE(pushId_, 0);
    ASSERT_GE(install("Other"), 0);
  }
  static void TearDownTestSuite() {
    // Asks the Sentrel window to close and polls for up to 500 × 20 ms, or 10 s, until it is gone,
    // then shuts storage down and deletes the root and the centre.
    if (HWND daemon = FindWindowW(u"SentrelClass", u"Sentrel")) {
      PostMessageW(daemon, WM_DESTROY, 0, 0);
      for (int i = 0; i < 500 && FindWindowW(u"SentrelClass", u"Sentrel") != nullptr; ++i) Sleep(20);
    }
    ojms_fini();
    delete root_;
    delete centre_;
  }
  void SetUp() override { gAccept = 1; }

  static CeSmsCentre* centre_;
  static CeDeviceRoot* root_;
  static int32_t pushId_;
};

CeSmsCentre* PushRegistryTest::centre_ = nullptr;
CeDeviceRoot* PushRegistryTest::root_ = nullptr;
int32_t PushRegistryTest::pushId_ = -1;

// A stored registration holds the manager's module, "-N" followed by the suite id, the filter, and
// vendor, suite name and MIDlet joined by tabs.
TEST_F(PushRegistryTest, RegistrationWritesItsFourValuesAndIsRefusedTwice) {
  ASSERT_EQ(registerPort(u"sms://:5000", u"Push", u"+1555*"), kJkPushOk);
  PushRegistrationBody stored;
  ASSERT_TRUE(pushStore_readPort(5000, &stored));
  EXPECT_EQ(stored.module, u"\\Program Files\\Vostel\\Vostel_AMS.exe");
  const std::string id = std::to_string(pushId_);
  EXPECT_EQ(stored.commandLine, u"-N " + std::u16string(id.begin(), id.end()));
  EXPECT_EQ(stored.filter, u"+1555*");
  EXPECT_EQ(stored.other, u"Test\tPush\tPushMidlet");

  struct Row {
    const char16_t* url;
    const char16_t* suite;
    int32_t answer;
    DWORD port;  // whose key must not exist afterwards (0: none)
  };
  // The same port is refused as in use, even with the scheme in upper case or from another suite.
  // Non-SMS and malformed URLs, an unknown suite and port 99999 are refused, and the checked ports
  // get no stored key.
  const Row rows[] = {
      {u"sms://:5000", u"Push", kJkPushInUse, 0},         {u"SMS://:5000", u"Other", kJkPushInUse, 0},
      {u"http://:5001", u"Push", kJkPushNotSms, 5001},    {u"sms:/:5001", u"Push", kJkPushNotSms, 5001},
      {u"sms://:5002", u"Missing", kJkPushRefused, 5002}, {u"sms://:99999", u"Push", kJkPushRefused, 0}};
  for (const Row& row : rows) {
    EXPECT_EQ(registerPort(row.url, row.suite), row.answer) << std::string(row.url, row.url + 12);
    if (row.port != 0) {
      EXPECT_FALSE(pushStore_hasPort(row.port)) << row.port;
    }
  }

  ASSERT_EQ(info(u"sms://:5000"), kJkPushOk);
  EXPECT_EQ(gInfo, (std::vector<std::u16string>{u"PushMidlet", u"+1555*", u"Push", u"Test"}));
  // When the fill hand-over refuses, the port answers kJkPushFailed.
  gAccept = 0;
  EXPECT_EQ(info(u"sms://:5000"), kJkPushFailed) << "a refused fill";
  gAccept = 1;
  EXPECT_EQ(unregisterPort(u"sms://:5000"), kJkPushOk);
  EXPECT_FALSE(pushStore_hasPort(5000));
  // After removal, both unregistering and info answer kJkPushNotRegistered, and the fill is never
  // reached.
  EXPECT_EQ(unregisterPort(u"sms://:5000"), kJkPushNotRegistered);
  EXPECT_EQ(info(u"sms://:5000"), kJkPushNotRegistered);
  EXPECT_TRUE(gInfo.empty());
}

// The ThisSuite flag keeps only the asking suite's ports. Flag 0 lists every suite's ports. Adding
// Available keeps only ports with a waiting message.
TEST_F(PushRegistryTest, ListingKeepsThisSuitesPortsAndWithTheSecondBitThoseWithAMessage) {
  int32_t answer = 1;
  EXPECT_TRUE(list(u"Push", 0, &answer).empty());
  EXPECT_EQ(answer, kJkPushOk) << "no registration";
  ASSERT_EQ(registerPort(u"sms://:5010", u"Push"), kJkPushOk);
  ASSERT_EQ(registerPort(u"sms://:5011", u"Other"), kJkPushOk);
  ASSERT_EQ(registerPort(u"sms://:5012", u"Push"), kJkPushOk);

  EXPECT_EQ(list(u"Push", kJkPushListThisSuite, &answer),
            (std::vector<std::u16string>{u"sms://:5010", u"sms://:5012"}));
  EXPECT_EQ(answer, kJkPushOk);
  EXPECT_EQ(list(u"Push", 0, &answer).size(), 3u) << "flag 0 lists every suite's";
  EXPECT_TRUE(list(u"Push", kJkPushListThisSuite | kJkPushListAvailable, &answer).empty());

  // A message to the device's own port 5012 waits in Sentrel.
  const int source = Sentrel_FindFreePort();
  ASSERT_GT(source, 0);
  // A free port is opened as the sender of a message to port 5012 on the device's own number.
  ASSERT_EQ(Sentrel_OpenPort(static_cast<uint16_t>(source), nullptr), SentrelError_Succeeded);
  const BYTE data[] = {'h', 'i'};
  ASSERT_EQ(Sentrel_Send(static_cast<uint16_t>(source), u"+15550001", 5012, data, sizeof data),
            SentrelError_Succeeded);
  // Waits (up to 5 s) for the message to be there.
  int status = 0;
  for (int i = 0; i < 500 && (status = Sentrel_CheckRecvStatus(5012)) != 1; ++i) Sleep(10);
  ASSERT_EQ(status, 1) << "the message never reached port 5012";
  Sentrel_ClosePort(static_cast<uint16_t>(source));
  EXPECT_EQ(list(u"Push", kJkPushListThisSuite | kJkPushListAvailable, &answer),
            std::vector<std::u16string>{u"sms://:5012"});
  // The "Other" suite's port 5011 has no waiting message, so nothing is listed for it.
  EXPECT_EQ(list(u"Other", kJkPushListThisSuite | kJkPushListAvailable, &answer).size(), 0u);

  // With refusals, both of the suite's URLs are still handed over, but the answer becomes
  // kJkPushFailed.
  gAccept = 0;
  EXPECT_EQ(list(u"Push", kJkPushListThisSuite, &answer).size(), 2u) << "the walk goes on after a refusal";
  EXPECT_EQ(answer, kJkPushFailed);
  // All three ports are removed, so later tests start with no registrations.
  for (const char16_t* url : {u"sms://:5010", u"sms://:5011", u"sms://:5012"})
    EXPECT_EQ(unregisterPort(url), kJkPushOk);
}

// previous receives the time of the alarm being replaced for the same MIDlet in the same suite, or
// 0 if there was none. An unknown suite is refused and also sets previous to 0. Each remaining
// alarm is deleted at the end.
TEST_F(PushRegistryTest, AnAlarmReplacesTheSameMidletsAndAnswersItsTime) {
  const int64_t first = 4102444800000;  // 2100-01-01
  int64_t previous = -1;
  ASSERT_EQ(alarm(u"PushMidlet", u"Push", first, &previous), kJkPushOk);
  EXPECT_EQ(previous, 0);
  ASSERT_EQ(alarm(u"PushMidlet", u"Other", first + 5000, &previous), kJkPushOk);
  EXPECT_EQ(previous, 0) << "another suite's alarm";
  ASSERT_EQ(alarm(u"PushMidlet", u"Push", first - 60000, &previous), kJkPushOk);
  EXPECT_EQ(previous, first);
  EXPECT_EQ(alarm(u"PushMidlet", u"Missing", first, &previous), kJkPushRefused);
  EXPECT_EQ(previous, 0);
  const std::vector<StoredAlarm> alarms = pushStore_readAlarms();
  ASSERT_EQ(alarms.size(), 2u) << "one alarm per MIDlet";
  EXPECT_EQ(alarms[0].body.other, u"Test\tPush\tPushMidlet");
  // The stored time is a file time: for example, (first - 60000) ms × 10000 added to the Unix
  // epoch's file time.
  EXPECT_EQ(alarms[0].body.time, kUnixEpochFileTime + static_cast<uint64_t>(first - 60000) * 10000);
  for (const StoredAlarm& a : alarms) EXPECT_EQ(pushStore_deleteKey(a.keyName), ERROR_SUCCESS);
}

}  // namespace
