/*
 * Tests the MIDP 2.0 permission port against the policy files shipped in ROM, and against edited
 * copies of them. Helpers read ROM files and rebuild two of them: the text table with some texts
 * replaced, and a domain .adi with mode rules inserted. `ojms_loadDomainFrom` then loads these
 * copies. Each test loads a domain, or binds a suite, and then calls
 * `JkMidp20PermissionInitStates` before any state call. `TearDown` clears the compatibility flag,
 * finishes the states and unloads the domain. The cases cover per-domain states and bounds, the
 * exclusive-conflict dialog flow, placeholder messages, buffer limits, mode rules, `.mss`
 * persistence under the install lock, and failed loads.
 */
#include "port/midp20_permission.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "storage/ojmsfile.h"
#include "storage/policy.h"
#include "storage/romfs.h"
#include "storage/suitefiles.h"
#include "storage/tests/storage_fixture.h"

namespace {

// Domain numbers are passed to `ojms_loadDomain` together with 2, while `bindSuite` passes a suite
// id together with 1. They also index `adiName`'s table, so their order must match that table.
constexpr int32_t kUntrusted = 0;
constexpr int32_t kTrustedThirdParty = 1;
constexpr int32_t kTck = 2;

// `data` points into ROM storage and is not copied, so callers copy it into a vector before
// editing.
OjmsPolicyFile rom(const std::string& name) {
  OjmsPolicyFile file{nullptr, 0};
  file.data = ojfs_rom_getFileDataPointer(("rom://midlet/permission/" + name).c_str(), &file.size);
  return file;
}

// Only domains 0 to 2 have a name here, and any other value indexes past the array.
std::string adiName(int32_t domain) {
  const char* names[] = {"Untrusted.adi", "TrustedThirdParty.adi", "TCK.adi"};
  return names[domain];
}

// `units` widens each byte to one UTF-16 unit, so it is only right for ASCII. Embedded NULs
// survive because the whole std::string length is used. In `ascii`, a negative length (the port's
// failure return) becomes "(-1)", so a failing call shows up in the assertion message.
std::u16string units(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
std::string ascii(const uint16_t* u, int32_t n) { return n < 0 ? "(-1)" : std::string(u, u + n); }

// Reads a little-endian 32-bit value, so bytes 01 00 00 00 give 1. The top byte is cast first so
// the shift into bit 31 is done unsigned.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
// Appends `v` little-endian, so 0x01020304 becomes 04 03 02 01.
void putU32(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The shipped text file with some texts replaced.
std::vector<uint8_t> textsWith(const std::map<uint32_t, std::string>& replaced) {
  // The file is a count, then `count` offsets measured from byte 4, then entries that each hold a
  // length (terminator included) followed by the text.
  const OjmsPolicyFile file = rom("resource/en_US.dat");
  const std::vector<uint8_t> old(file.data, file.data + file.size);
  const uint32_t count = u32(old, 0);
  std::vector<uint8_t> body;
  std::vector<uint8_t> out;
  putU32(&out, count);
  for (uint32_t i = 0; i < count; ++i) {
    // Offsets are relative to the start of the offset table at byte 4, hence the added 4.
    const uint32_t at = 4 + u32(old, 4 + 4 * i);
    // The stored length counts the terminating NUL, which is dropped here and appended again
    // below.
    std::string text(reinterpret_cast<const char*>(&old[at + 4]), u32(old, at) - 1);
    if (replaced.count(i) != 0) text = replaced.at(i);
    // The new offset skips the rebuilt offset table. With 3 texts, the first text sits at 12 from
    // the table start, which is absolute byte 16.
    putU32(&out, static_cast<uint32_t>(4 * count + body.size()));
    putU32(&body, static_cast<uint32_t>(text.size() + 1));
    body.insert(body.end(), text.begin(), text.end());
    body.push_back(0);
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A domain's .adi with mode rules added: {group, mode, target, targetState}.
std::vector<uint8_t> adiWithModeRules(int32_t domain, const std::vector<OjmsModeRule>& rules) {
  // Bytes 0 to 2 of the .adi hold record counts. The records counted by byte 2 take 10 bytes each,
  // which is the size of one mode rule built below.
  const OjmsPolicyFile file = rom(adiName(domain));
  std::vector<uint8_t> adi(file.data, file.data + file.size);
  // New rules go right after the existing byte-2 records. For counts 2, 1 and 0 that position is 4
  // + 10 + 24 = 38.
  const size_t at = 4 + 5 * adi[0] + 24 * adi[1] + 10 * adi[2];
  std::vector<uint8_t> added;
  for (const OjmsModeRule& r : rules) {
    // Each rule is group (1 byte), mode (4), target group (1) and target state (4), which adds up
    // to the 10 bytes counted above.
    added.push_back(static_cast<uint8_t>(r.group));
    putU32(&added, r.mode);
    added.push_back(static_cast<uint8_t>(r.targetGroup));
    putU32(&added, r.targetState);
  }
  adi.insert(adi.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
  // The count byte is bumped by the number of rules and wraps past 255.
  adi[2] = static_cast<uint8_t>(adi[2] + rules.size());
  return adi;
}

class PermissionPort : public StorageTest {
 protected:
  // Clearing the compatibility flag first keeps it from leaking into the next test. The states are
  // then finished before the domain they came from is unloaded.
  void TearDown() override {
    JkMidp20PermissionSetCompatibilityTest(0);
    JkMidp20PermissionFiniStates();
    ojms_unloadDomain();
    StorageTest::TearDown();
  }
  // Loads the domain with no suite bound and its default states.
  static void loadDefaults(int32_t domain) {
    // A failed ASSERT here returns only from this helper, not from the calling test.
    ASSERT_EQ(ojms_loadDomain(domain, 2), 0) << domain;
    ASSERT_EQ(JkMidp20PermissionInitStates(), 0) << domain;
  }
  // Gives the first permission index of a group, or -1 if the group lookup fails.
  static int32_t firstOf(int32_t group) {
    int32_t members[256];
    if (ojms_getGroupPermissions(group, members) != 0) return -1;
    return members[0];
  }
  // With a failed lookup this becomes `GetState(-1)`, which the first test shows returns -1.
  static int32_t stateOf(int32_t group) { return JkMidp20PermissionGetState(firstOf(group)); }
  // A linear search by full name. A failed name lookup turns into "(-1)" and so never matches.
  static int32_t indexOf(const std::string& name) {
    for (int32_t i = 0; i < JkMidp20PermissionGetNumPermissions(); ++i) {
      uint16_t buffer[kJkMidp20PermissionTextUnits];
      if (ascii(buffer, JkMidp20PermissionGetPermissionName(i, buffer)) == name) return i;
    }
    return -1;
  }
  // A suite of the domain with its defaults in its .mss, bound.
  int32_t bindSuite(int32_t domain) {
    const int32_t id = add("A");
    EXPECT_EQ(ojms_loadDomain(domain, 2), 0);
    std::vector<uint32_t> defaults(static_cast<size_t>(ojms_getDomainPermissionCount()));
    EXPECT_EQ(ojms_getGroupSettings(defaults.data()), 0);
    EXPECT_EQ(ojms_openMss(id), 0);
    EXPECT_EQ(ojms_setMssDomain(domain, static_cast<int32_t>(defaults.size())), 0);
    EXPECT_EQ(ojms_setMssSettings(defaults.data()), 0);
    EXPECT_EQ(ojms_closeMss(1), 0);
    EXPECT_EQ(ojms_loadDomain(id, 1), 0);
    EXPECT_EQ(JkMidp20PermissionInitStates(), 0);
    return id;
  }
};

// Each domain must expose 18 permissions with Connector.http at index 0, and must reject indices
// -1 and 18 with -1.
TEST_F(PermissionPort, EachDomainAnswersItsPermissions) {
  struct Case {
    int32_t domain;
    int32_t http;       // state of Connector.http
    int32_t httpModes;  // its allowed modes
  } cases[] = {{kUntrusted, 0x202, 0xE}, {kTrustedThirdParty, 0x202, 0xF}, {kTck, 0x100, 0}};
  for (const Case& c : cases) {
    loadDefaults(c.domain);
    EXPECT_EQ(JkMidp20PermissionGetNumPermissions(), 18) << c.domain;
    const int32_t http = indexOf("javax.microedition.io.Connector.http");
    ASSERT_EQ(http, 0) << c.domain;
    EXPECT_EQ(JkMidp20PermissionGetState(http), c.http) << c.domain;
    EXPECT_EQ(JkMidp20PermissionGetInteractionModes(http), c.httpModes) << c.domain;
    // 18 equals the count, so it is the first index out of range.
    EXPECT_EQ(JkMidp20PermissionGetState(18), -1) << c.domain << ": index equal to the count";
    EXPECT_EQ(JkMidp20PermissionGetState(-1), -1) << c.domain;
    EXPECT_EQ(JkMidp20PermissionGetInteractionModes(18), -1) << c.domain;
    uint16_t buffer[kJkMidp20PermissionTextUnits];
    EXPECT_EQ(JkMidp20PermissionGetPermissionName(18, buffer), -1) << c.domain;
    EXPECT_EQ(JkMidp20PermissionGetTitle(18, buffer), -1) << c.domain;
    const int32_t title = JkMidp20PermissionGetTitle(http, buffer);
    EXPECT_GT(title, 0) << c.domain;

    // The compatibility-test flag makes permission 0, and only it, allowed.
    const int32_t second = JkMidp20PermissionGetState(1);
    // 256 is 0x100, the same state TCK reports for http. Only permission 0 changes, and the
    // out-of-range index stays -1.
    JkMidp20PermissionSetCompatibilityTest(1);
    EXPECT_EQ(JkMidp20PermissionGetState(0), 256) << c.domain;
    EXPECT_EQ(JkMidp20PermissionGetState(1), second) << c.domain;
    EXPECT_EQ(JkMidp20PermissionGetState(18), -1) << c.domain;
    JkMidp20PermissionSetCompatibilityTest(0);
    EXPECT_EQ(JkMidp20PermissionGetState(0), c.http) << c.domain;
  }
}

// Groups 0 and 1 are an exclusive pair. Setting group 0 to 0x201 while group 1 already holds 0x201
// returns 2 and leaves a conflict pending.
TEST_F(PermissionPort, ExclusiveSettingsAskTheUserToChoose) {
  constexpr int32_t kNetwork = 0;
  constexpr int32_t kAutoInvocation = 1;
  struct Case {
    int32_t choice;
    int32_t network;
    int32_t autoInvocation;
  } cases[] = {{0, 0x202, 0x201}, {1, 0x211, 0x202}};
  for (const Case& c : cases) {
    loadDefaults(kUntrusted);
    ASSERT_EQ(JkMidp20PermissionSetState(firstOf(kAutoInvocation), 0x201), 0) << c.choice;
    ASSERT_EQ(stateOf(kAutoInvocation), 0x201) << c.choice;
    const int32_t before = stateOf(kNetwork);
    // A return of 2 means the change waits for the user's choice, so no state is written yet.
    EXPECT_EQ(JkMidp20PermissionSetState(firstOf(kNetwork), 0x201), 2) << c.choice;
    EXPECT_EQ(stateOf(kNetwork), before) << c.choice << ": nothing changes until the choice";

    uint16_t a[kJkMidp20PermissionTextUnits];
    uint16_t b[kJkMidp20PermissionTextUnits];
    EXPECT_EQ(ascii(a, JkMidp20PermissionGetAlertTitle(a)), "Warning!");
    EXPECT_EQ(ascii(a, JkMidp20PermissionGetAlertMessage(a)),
              "One of the following needs to be set to Session.");
    int32_t na = -1;
    int32_t nb = -1;
    ASSERT_EQ(JkMidp20PermissionGetExclusiveChoices(a, &na, b, &nb), 1);
    EXPECT_EQ(ascii(a, na), "Use Network");
    EXPECT_EQ(ascii(b, nb), "Auto Invocation");

    EXPECT_EQ(JkMidp20PermissionSetExclusiveChoice(c.choice), 0) << c.choice;
    for (int32_t p = 0; p < JkMidp20PermissionGetNumPermissions(); ++p) {
      // Every member of each group is checked, not just the first, so the choice must reach the
      // whole group.
      const int32_t g = [&] {
        OjmsPolicyInfo info{};
        ojms_getPermissionInfo(p, &info, OJMS_POLICY_GROUP);
        return static_cast<int32_t>(info.group);
      }();
      if (g == kNetwork) {
        EXPECT_EQ(JkMidp20PermissionGetState(p), c.network) << c.choice << " permission " << p;
      }
      if (g == kAutoInvocation) {
        EXPECT_EQ(JkMidp20PermissionGetState(p), c.autoInvocation) << c.choice << " permission " << p;
      }
    }
    // The conflict is resolved once: a second choice has none to apply.
    EXPECT_EQ(JkMidp20PermissionSetExclusiveChoice(c.choice), -1) << c.choice;
    EXPECT_EQ(JkMidp20PermissionGetAlertTitle(a), -1) << c.choice;
  }
}

TEST_F(PermissionPort, ChoiceWithoutAConflictChangesNothing) {
  loadDefaults(kUntrusted);
  std::vector<int32_t> before;
  for (int32_t p = 0; p < 18; ++p) before.push_back(JkMidp20PermissionGetState(p));
  uint16_t a[kJkMidp20PermissionTextUnits];
  int32_t na = 0;
  int32_t nb = 0;
  // With no conflict pending, every choice fails, including the out-of-range 2 and -1.
  for (int32_t choice : {0, 1, 2, -1}) EXPECT_EQ(JkMidp20PermissionSetExclusiveChoice(choice), -1) << choice;
  EXPECT_EQ(JkMidp20PermissionGetAlertTitle(a), -1);
  EXPECT_EQ(JkMidp20PermissionGetAlertMessage(a), -1);
  EXPECT_EQ(JkMidp20PermissionGetExclusiveChoices(a, &na, a, &nb), -1);
  // A conflict dropped by a later change is no longer pending either.
  ASSERT_EQ(JkMidp20PermissionSetState(firstOf(1), 0x201), 0);
  ASSERT_EQ(JkMidp20PermissionSetState(firstOf(0), 0x201), 2);
  ASSERT_EQ(JkMidp20PermissionSetState(firstOf(0), 0x202), 0);
  EXPECT_EQ(JkMidp20PermissionSetExclusiveChoice(1), -1);
  EXPECT_EQ(stateOf(0), 0x202);
  // Out-of-range indices are rejected before any rule is applied.
  EXPECT_EQ(JkMidp20PermissionSetState(18, 0x201), -1);
  EXPECT_EQ(JkMidp20PermissionSetState(-1, 0x201), -1);
}

TEST_F(PermissionPort, MessagesReplaceTheirPlaceholders) {
  loadDefaults(kUntrusted);
  // Group 6's message takes its arguments as NUL-separated units. Here A1 to A3 fill %1 to %3, and
  // A0 appears nowhere in the result.
  const int32_t sms = firstOf(6);
  const std::u16string args = units(std::string("A0") + '\0' + "A1" + '\0' + "A2" + '\0' + "A3");
  const auto* a = reinterpret_cast<const uint16_t*>(args.data());
  const int32_t n = static_cast<int32_t>(args.size());
  // The 0xFFFF fill shows which units were written.
  std::vector<uint16_t> buffer(n + 256, 0xFFFF);
  const int32_t length = JkMidp20PermissionGetMessage(sms, a, n, buffer.data(), n + 256);
  EXPECT_EQ(ascii(buffer.data(), length),
            "A1 is trying to send message(s) to A2. The number of segment(s) is A3");
  // A null buffer with capacity 0 only counts, and returns the same length the write produced.
  EXPECT_EQ(JkMidp20PermissionGetMessage(sms, a, n, nullptr, 0), length) << "the counting pass";

  // Placeholders without an argument drop out with their digit.
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"", " is trying to send message(s) to . The number of segment(s) is "},
      {std::string("x") + '\0' + "y", "y is trying to send message(s) to . The number of segment(s) is "},
      {std::string("x") + '\0' + "y" + '\0',
       "y is trying to send message(s) to . The number of segment(s) is "},
      {std::string("x") + '\0' + '\0' + "z",
       " is trying to send message(s) to z. The number of segment(s) is "},
  };
  // In "x\0y" the first argument is unused and y fills %1. A trailing separator adds an empty
  // argument. In "x\0\0z", %1 is empty and z fills %2.
  for (const Case& c : cases) {
    const std::u16string u = units(c.args);
    std::vector<uint16_t> out(512);
    const int32_t got = JkMidp20PermissionGetMessage(sms, reinterpret_cast<const uint16_t*>(u.data()),
                                                     static_cast<int32_t>(u.size()), out.data(), 512);
    EXPECT_EQ(ascii(out.data(), got), c.message) << c.args;
  }
  // Index 18 is out of range, so the message call fails.
  EXPECT_EQ(JkMidp20PermissionGetMessage(18, a, n, buffer.data(), n + 256), -1);
}

// Texts of a hostile policy: a template repeating a placeholder with a long
// argument, and texts too long for their buffers.
TEST_F(PermissionPort, LongTextsNeverOverrunTheirBuffers) {
  // The normal domain is loaded first only to learn which text indices the message, the http name
  // and title, and the exclusive rule use.
  ASSERT_EQ(ojms_loadDomain(kUntrusted, 2), 0);
  OjmsPolicyInfo info{};
  ASSERT_EQ(ojms_getGroupInfo(6, &info, OJMS_POLICY_TEXTS), 0);
  OjmsPolicyInfo http{};
  ASSERT_EQ(ojms_getPermissionInfo(0, &http, OJMS_POLICY_NAME | OJMS_POLICY_TEXTS), 0);
  // The rule is looked up with these fields, and the call fills in its text indices.
  OjmsExclusiveRule rule{0, 1, 1, 1, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(ojms_findExclusiveRule(&rule), 0);
  const std::vector<uint8_t> texts = textsWith({{info.messageText, "%1%1%1%1:%1"},
                                                {http.titleText, std::string(300, 't')},
                                                {http.nameText, std::string(256, 'n')},
                                                {rule.titleText, std::string(255, 'w')},
                                                {rule.choice1Text, std::string(400, 'c')}});
  // Reloads the same domain with the edited text table in place of the shipped one.
  ASSERT_EQ(ojms_loadDomainFrom(kUntrusted, rom("domains.idx"), rom("Untrusted.adi"),
                                {texts.data(), static_cast<uint32_t>(texts.size())}, rom("_dn.idx")),
            0);
  ASSERT_EQ(JkMidp20PermissionInitStates(), 0);

  const std::u16string args = std::u16string(1, u'x') + u'\0' + std::u16string(2000, u'L');
  const auto* a = reinterpret_cast<const uint16_t*>(args.data());
  const int32_t n = static_cast<int32_t>(args.size());
  const int32_t sms = firstOf(6);
  const int32_t exact = JkMidp20PermissionGetMessage(sms, a, n, nullptr, 0);
  // With %1 as 2000 'L' units, "%1%1%1%1:%1" expands to 5 × 2000 units plus the colon, which is
  // 10001.
  EXPECT_EQ(exact, 5 * 2000 + 1);
  std::vector<uint16_t> buffer(exact + 16, 0xFFFF);
  // One unit short fails outright, with no partial write.
  EXPECT_EQ(JkMidp20PermissionGetMessage(sms, a, n, buffer.data(), exact - 1), -1);
  EXPECT_EQ(buffer[0], 0xFFFF) << "a message that does not fit is not written";
  EXPECT_EQ(JkMidp20PermissionGetMessage(sms, a, n, buffer.data(), exact), exact);
  // Four expansions take indices 0 to 7999, so the colon lands at 8000.
  EXPECT_EQ(buffer[4 * 2000], ':');
  EXPECT_EQ(buffer[exact], 0xFFFF) << "nothing past the length";

  // The buffers are twice the text limit, so an overrun past the limit would show as a changed
  // 0xFFFF.
  std::vector<uint16_t> text(2 * kJkMidp20PermissionTextUnits, 0xFFFF);
  // A 300-unit title and a 256-unit name both fail with -1, and the buffer stays untouched.
  EXPECT_EQ(JkMidp20PermissionGetTitle(0, text.data()), -1) << "a 300-unit title";
  EXPECT_EQ(JkMidp20PermissionGetPermissionName(0, text.data()), -1) << "a 256-unit name";
  EXPECT_EQ(text[0], 0xFFFF);
  ASSERT_EQ(JkMidp20PermissionSetState(firstOf(1), 0x201), 0);
  // Creates the conflict so the alert and choice texts become readable.
  ASSERT_EQ(JkMidp20PermissionSetState(firstOf(0), 0x201), 2);
  // 255 units fit exactly, and no terminator is written at index 255.
  EXPECT_EQ(JkMidp20PermissionGetAlertTitle(text.data()), 255) << "a 255-unit text fits";
  EXPECT_EQ(text[255], 0xFFFF);
  int32_t na = -7;
  int32_t nb = -7;
  std::vector<uint16_t> second(2 * kJkMidp20PermissionTextUnits, 0xFFFF);
  // The 400-unit first choice fails the whole call. Its buffer past the limit and its length `na`
  // both stay unchanged.
  EXPECT_EQ(JkMidp20PermissionGetExclusiveChoices(text.data(), &na, second.data(), &nb), -1)
      << "a 400-unit choice";
  EXPECT_EQ(text[kJkMidp20PermissionTextUnits], 0xFFFF);
  EXPECT_EQ(na, -7);
}

// Mode rules (the shipped policies hold none) set their target group along.
TEST_F(PermissionPort, ModeRulesSetTheirTargetGroup) {
  // One rule: setting group 0 to 0x202 sets group 1 to 0x208.
  const std::vector<uint8_t> adi = adiWithModeRules(kUntrusted, {{0, 0x202, 1, 0x208}});
  ASSERT_EQ(
      ojms_loadDomainFrom(kUntrusted, rom("domains.idx"), {adi.data(), static_cast<uint32_t>(adi.size())},
                          rom("resource/en_US.dat"), rom("_dn.idx")),
      0);
  struct Case {
    int32_t state;   // set on group 0
    int32_t target;  // group 1 afterwards, from 0x231
  } cases[] = {
      {0x202, 0x208},  // flags of the target cleared with its mode
      {0x212, 0x238},  // a flagged state keeps the target's flags
      {0x208, 0x231},  // no rule for mode 8
  };
  for (const Case& c : cases) {
    // Each case restarts from reinitialized states with group 1 at 0x231, so every target value is
    // measured from the same start.
    ASSERT_EQ(JkMidp20PermissionInitStates(), 0);
    ASSERT_EQ(JkMidp20PermissionSetState(firstOf(1), 0x231), 0) << c.state;
    ASSERT_EQ(stateOf(1), 0x231);
    EXPECT_EQ(JkMidp20PermissionSetState(firstOf(0), c.state), 0) << std::hex << c.state;
    EXPECT_EQ(stateOf(0), c.state) << std::hex << c.state;
    EXPECT_EQ(stateOf(1), c.target) << std::hex << c.state;
  }
}

TEST_F(PermissionPort, ChangesPersistInTheSuiteMss) {
  // Begin, set and end must run in that order for the change to reach the suite's `.mss`.
  const int32_t id = bindSuite(kUntrusted);
  ASSERT_EQ(JkMidp20PermissionBeginModifyStates(), 0);
  ASSERT_EQ(JkMidp20PermissionSetState(0, 0x208), 0);
  ASSERT_EQ(JkMidp20PermissionEndModifyStates(), 0);
  // After finishing, no permissions remain until the policy is loaded and the states are built
  // again.
  ASSERT_EQ(JkMidp20PermissionFiniStates(), 0);
  EXPECT_EQ(JkMidp20PermissionGetNumPermissions(), 0);
  ASSERT_EQ(ojms_loadDomain(id, 1), 0);
  ASSERT_EQ(JkMidp20PermissionInitStates(), 0);
  EXPECT_EQ(JkMidp20PermissionGetState(0), 0x208) << "read back from the .mss";

  // While the other program holds the install lock, nothing is written and
  // the change holds in memory.
  const std::string before = readHost(java(std::to_string(id) + ".mss"));
  {
    // The other process's install lock makes `EndModifyStates` fail with -1 and leaves the `.mss`
    // bytes unchanged, while the in-memory state still reads 0x204.
    OtherProcessLock other;
    ASSERT_TRUE(other.taken());
    ASSERT_EQ(JkMidp20PermissionBeginModifyStates(), 0);
    ASSERT_EQ(JkMidp20PermissionSetState(0, 0x204), 0);
    EXPECT_EQ(JkMidp20PermissionEndModifyStates(), -1);
    EXPECT_EQ(JkMidp20PermissionGetState(0), 0x204);
    EXPECT_EQ(readHost(java(std::to_string(id) + ".mss")), before);
    EXPECT_TRUE(other.release());
  }
  // Begin reloads the stored states: the unwritten change is gone.
  ASSERT_EQ(JkMidp20PermissionBeginModifyStates(), 0);
  EXPECT_EQ(JkMidp20PermissionGetState(0), 0x208);
}

// Both an unloaded policy and a truncated `.mss` make `InitStates` fail. After that every query
// fails too, and the compatibility flag cannot make permission 0 appear.
TEST_F(PermissionPort, StatesThatCannotLoadDenyEverything) {
  enum class Fault { NoPolicy, MssUnreadable };
  for (Fault fault : {Fault::NoPolicy, Fault::MssUnreadable}) {
    const int32_t id = bindSuite(kTck);
    if (fault == Fault::NoPolicy) {
      ojms_unloadDomain();
    } else {
      // Overwriting the `.mss` with three bytes leaves stored settings that cannot be read.
      writeHost(java(std::to_string(id) + ".mss"), "cut");
    }
    EXPECT_EQ(JkMidp20PermissionInitStates(), -1);
    EXPECT_EQ(JkMidp20PermissionGetNumPermissions(), 0);
    EXPECT_EQ(JkMidp20PermissionGetState(0), -1);
    JkMidp20PermissionSetCompatibilityTest(1);
    EXPECT_EQ(JkMidp20PermissionGetState(0), -1) << "no permission 0 to allow";
    JkMidp20PermissionSetCompatibilityTest(0);
    EXPECT_EQ(JkMidp20PermissionSetState(0, 0x100), -1);
    EXPECT_EQ(JkMidp20PermissionEndModifyStates(), -1);
    // The policy is unloaded and the host index is rewritten to the seed with the cached copy
    // dropped, so the next iteration's `bindSuite` starts from the seeded index again.
    ojms_unloadDomain();
    ojms_discardIndexCache();
    writeHost(indexPath(), seedIndex());
  }
}

}  // namespace
