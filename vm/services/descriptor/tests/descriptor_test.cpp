// Descriptors: opening, look-ups, versions, the MIDP checks and merging.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vm/core/loader/tests/zip_builder.h"
#include "vm/services/descriptor/descriptor.h"
#include "vm/services/descriptor/descriptor_checks.h"
#include "vm/services/descriptor/tests/test_env.h"

namespace {

// Every line ends in '\n', which with() depends on to split lines. The "complete" case shows this
// text passes both the JAD and the manifest checks, so each case below differs from it by one line
// at most.
const std::string kComplete =
    "MIDlet-Name: Game\n"
    "MIDlet-Vendor: Vendor\n"
    "MIDlet-Version: 1.0\n"
    "MIDlet-Jar-URL: http://h/game.jar\n"
    "MIDlet-Jar-Size: 100\n"
    "MIDlet-1: Game,,game.Main\n"
    "MicroEdition-Configuration: CLDC-1.1\n"
    "MicroEdition-Profile: MIDP-2.0\n";

// kComplete with one line replaced (or removed when `line` is empty).
std::string with(const std::string& key, const std::string& line) {
  // Rebuilt line by line: each kept line is copied unchanged, and the line for `key` becomes
  // `line` plus '\n', or nothing when `line` is empty.
  std::string text;
  size_t at = 0;
  while (at < kComplete.size()) {
    // Because every line of kComplete ends in '\n', `end` always lands one past a newline and the
    // loop stops exactly at kComplete.size().
    const size_t end = kComplete.find('\n', at) + 1;
    const std::string l = kComplete.substr(at, end - at);
    // The match is on `key` followed by ':' at the start of the line, so a key that is a prefix of
    // another never matches it. For example, "MIDlet-Jar-" matches neither "MIDlet-Jar-URL:" nor
    // "MIDlet-Jar-Size:". A line shorter than the prefix compares unequal and is kept.
    text += l.compare(0, key.size() + 1, key + ":") == 0 ? (line.empty() ? "" : line + "\n") : l;
    at = end;
  }
  return text;
}

OamsHandle openJad(const TestEnv& env, const std::string& text, int32_t* error = nullptr) {
  // The code starts at 99 so that a call which never writes it cannot pass as kOamsOk.
  int32_t code = 99;
  const OamsHandle d = OamsJadOpen(env.handle(), static_cast<int32_t>(text.size()), text.data(),
                                   nullptr, &code);
  if (error != nullptr) *error = code;
  // A caller that passes `error` expects a possible refusal, so only callers without it fail the
  // test on a non-Ok code, with the text shown.
  EXPECT_TRUE(error != nullptr || code == kOamsOk) << "JAD refused (" << code << "):\n" << text;
  return d;
}

// A manifest: the text as "META-INF/MANIFEST.MF" of an archive in low memory.
class Manifest {
 public:
  // The text becomes the only entry of a built archive, flagged true like the deflated entries in
  // jar_reader_test. Both the archive and its manifest descriptor stay open for the object's life.
  Manifest(const TestEnv& env, const std::string& text)
      : env_(env.handle()),
        zip_(buildZip({{"META-INF/MANIFEST.MF", {text.begin(), text.end()}, true}})) {
    // 99 again marks a call that leaves the code untouched.
    int32_t error = 99;
    jar_ = OamsJarOpen(env_, zip_.size(), zip_.data(), nullptr, &error);
    EXPECT_EQ(error, kOamsOk);
    handle_ = OamsManifestOpen(env_, jar_, &error);
    EXPECT_EQ(error, kOamsOk) << "manifest refused:\n" << text;
  }
  // The manifest descriptor is closed before the JAR it came from. The JAR is closed even when the
  // manifest was refused.
  ~Manifest() {
    if (handle_ != kOamsInvalidHandle) {
      EXPECT_EQ(OamsDescriptorClose(env_, handle_), kOamsOk);
    }
    EXPECT_EQ(OamsJarClose(env_, jar_), kOamsOk);
  }
  OamsHandle handle() const { return handle_; }

 private:
  OamsHandle env_;
  // zip_ is declared before jar_ and constructed in the initializer list, so its bytes exist
  // before OamsJarOpen reads them in the body. It is also destroyed only after the destructor body
  // has closed jar_.
  LowCopy zip_;
  OamsHandle jar_;
  OamsHandle handle_;
};

// A failed look-up comes back as "<code>", so a test can compare the result as one string. In
// LookUps an absent key gives "<-17>".
std::string value(const TestEnv& env, OamsHandle d, const std::string& key) {
  int32_t length = -1;
  int32_t error = 0;
  const char* v = OamsDescriptorGetValueByKey(env.handle(), d, key.data(),
                                              static_cast<int32_t>(key.size()), &length, &error);
  return v == nullptr ? "<" + std::to_string(error) + ">" : std::string(v, length);
}

// Each text is checked in a fresh environment, once as a JAD and once as a manifest. Where the
// columns differ, only the JAD check enforces a rule: Jar-URL and Jar-Size being present, the
// configuration and profile versions, and an empty Jar-URL. The notify cases fix the limit between
// 256 bytes (accepted) and 257 (refused).
TEST(Descriptor, JadAndManifestChecks) {
  struct Case {
    const char* name;
    std::string text;
    int32_t jad;       // OamsJadVerify
    int32_t manifest;  // OamsManifestVerify
  } const cases[] = {
      {"complete", kComplete, kOamsOk, kOamsOk},
      {"no Jar-Size", with("MIDlet-Jar-Size", ""), kOamsJarSizeMissing, kOamsOk},
      {"no Jar-URL", with("MIDlet-Jar-URL", ""), kOamsJarUrlMissing, kOamsOk},
      {"empty Jar-URL", with("MIDlet-Jar-URL", "MIDlet-Jar-URL:"), kOamsMalformed, kOamsOk},
      {"no name", with("MIDlet-Name", ""), kOamsNameMissing, kOamsNameMissing},
      {"empty name", with("MIDlet-Name", "MIDlet-Name: "), kOamsMalformed, kOamsMalformed},
      {"no vendor", with("MIDlet-Vendor", ""), kOamsVendorMissing, kOamsVendorMissing},
      {"no version", with("MIDlet-Version", ""), kOamsVersionMissing, kOamsVersionMissing},
      {"version 1.0.5", with("MIDlet-Version", "MIDlet-Version: 1.0.5"), kOamsOk, kOamsOk},
      {"version 99.99.99", with("MIDlet-Version", "MIDlet-Version: 99.99.99"), kOamsOk, kOamsOk},
      {"version 1", with("MIDlet-Version", "MIDlet-Version: 1"), kOamsMalformed, kOamsMalformed},
      {"version 1.", with("MIDlet-Version", "MIDlet-Version: 1."), kOamsMalformed, kOamsMalformed},
      {"version 1.100", with("MIDlet-Version", "MIDlet-Version: 1.100"), kOamsMalformed,
       kOamsMalformed},
      {"version 1.0.0.0", with("MIDlet-Version", "MIDlet-Version: 1.0.0.0"), kOamsMalformed,
       kOamsMalformed},
      {"version -1.0", with("MIDlet-Version", "MIDlet-Version: -1.0"), kOamsMalformed,
       kOamsMalformed},
      {"version .1", with("MIDlet-Version", "MIDlet-Version: .1"), kOamsMalformed, kOamsMalformed},
      {"MIDlet-1 with icon", with("MIDlet-1", "MIDlet-1: Game, /i.png, game.Main"), kOamsOk,
       kOamsOk},
      {"MIDlet-1 leading comma", with("MIDlet-1", "MIDlet-1: ,,game.Main"), kOamsMalformed,
       kOamsMalformed},
      {"MIDlet-1 ends after second comma", with("MIDlet-1", "MIDlet-1: Game,,"), kOamsMalformed,
       kOamsMalformed},
      {"MIDlet-1 one comma", with("MIDlet-1", "MIDlet-1: Game,game.Main"), kOamsMalformed,
       kOamsMalformed},
      {"MIDlet-2 no comma", kComplete + "MIDlet-2: Game\n", kOamsMalformed, kOamsMalformed},
      {"MIDlet-1 missing is no check here", with("MIDlet-1", ""), kOamsOk, kOamsOk},
      {"CLDC-1.0", with("MicroEdition-Configuration", "MicroEdition-Configuration: CLDC-1.0  "),
       kOamsOk, kOamsOk},
      {"CLDC-1.2", with("MicroEdition-Configuration", "MicroEdition-Configuration: CLDC-1.2"),
       kOamsConfigurationUnsupported, kOamsOk},
      {"CLDC-1.10", with("MicroEdition-Configuration", "MicroEdition-Configuration: CLDC-1.10"),
       kOamsConfigurationUnsupported, kOamsOk},
      {"empty configuration", with("MicroEdition-Configuration", "MicroEdition-Configuration:"),
       kOamsOk, kOamsOk},
      {"two profiles", with("MicroEdition-Profile", "MicroEdition-Profile: MIDP-2.0 \t MIDP-1.0"),
       kOamsOk, kOamsOk},
      {"unknown profile", with("MicroEdition-Profile", "MicroEdition-Profile: MIDP-2.0 MIDP-3.0"),
       kOamsProfileUnsupported, kOamsOk},
      {"notify of 256 bytes", kComplete + "MIDlet-Install-Notify: " + std::string(256, 'u') + "\n",
       kOamsOk, kOamsOk},
      {"notify of 257 bytes", kComplete + "MIDlet-Delete-Notify: " + std::string(257, 'u') + "\n",
       kOamsNotifyTooLong, kOamsNotifyTooLong},
      {"first failure wins", "MIDlet-Version: 1\nMIDlet-Name:\n", kOamsMalformed, kOamsMalformed},
  };
  // A new TestEnv per case keeps one case's allocations from affecting the next. The JAD is closed
  // before the Manifest is built from the same text.
  for (const Case& c : cases) {
    TestEnv env;
    const OamsHandle jad = openJad(env, c.text);
    EXPECT_EQ(OamsJadVerify(env.handle(), jad), c.jad) << c.name;
    EXPECT_EQ(OamsDescriptorClose(env.handle(), jad), kOamsOk);
    Manifest manifest(env, c.text);
    EXPECT_EQ(OamsManifestVerify(env.handle(), manifest.handle()), c.manifest) << c.name;
  }
}

// `trusted` is passed straight through. The table shows 1 turning a version difference into
// kOamsTrustedMismatch and refusing a lone manifest with kOamsBadArgument, while 2 still gives
// kOamsVendorDiffers. The configuration and profile cases show a key found in either descriptor is
// enough, with the JAD's value taking precedence.
TEST(Descriptor, JadAgainstManifest) {
  const std::string version2 = with("MIDlet-Version", "MIDlet-Version: 2.0");
  struct Case {
    const char* name;
    std::string jad;  // empty: no JAD
    std::string manifest;
    int32_t trusted;
    int32_t result;
  } const cases[] = {
      {"equal", kComplete, kComplete, 0, kOamsOk},
      {"equal, trusted", kComplete, kComplete, 1, kOamsOk},
      {"manifest alone", "", kComplete, 0, kOamsOk},
      {"manifest alone, trusted", "", kComplete, 1, kOamsBadArgument},
      {"version differs", kComplete, version2, 0, kOamsVersionDiffers},
      {"version differs, trusted", kComplete, version2, 1, kOamsTrustedMismatch},
      {"name differs", with("MIDlet-Name", "MIDlet-Name: Other"), kComplete, 0, kOamsNameDiffers},
      {"vendor differs", kComplete, with("MIDlet-Vendor", "MIDlet-Vendor: V2"), 2,
       kOamsVendorDiffers},
      {"vendor missing in the JAD", with("MIDlet-Vendor", ""), kComplete, 0, kOamsVendorDiffers},
      {"JAD-only key, trusted", kComplete + "X: 1\n", kComplete, 1, kOamsOk},
      {"shared extra key, trusted", kComplete + "X: 1\n", kComplete + "X: 2\n", 1,
       kOamsTrustedMismatch},
      {"MIDlet-1 in the JAD only", kComplete, with("MIDlet-1", ""), 0, kOamsOk},
      {"MIDlet-1 nowhere", with("MIDlet-1", ""), with("MIDlet-1", ""), 0, kOamsMidletMissing},
      {"configuration nowhere", with("MicroEdition-Configuration", ""),
       with("MicroEdition-Configuration", ""), 0, kOamsConfigurationMissing},
      {"configuration from the manifest", with("MicroEdition-Configuration", ""), kComplete, 0,
       kOamsOk},
      {"JAD's configuration wins", kComplete,
       with("MicroEdition-Configuration", "MicroEdition-Configuration: CLDC-2"), 0, kOamsOk},
      {"empty configuration", with("MicroEdition-Configuration", "MicroEdition-Configuration:"),
       kComplete, 0, kOamsMalformed},
      {"unsupported configuration", "",
       with("MicroEdition-Configuration", "MicroEdition-Configuration: CLDC-2.0"), 0,
       kOamsConfigurationUnsupported},
      {"profile nowhere", with("MicroEdition-Profile", ""), with("MicroEdition-Profile", ""), 0,
       kOamsProfileMissing},
      {"empty profile", "", with("MicroEdition-Profile", "MicroEdition-Profile:"), 0,
       kOamsMalformed},
      {"unsupported profile", "", with("MicroEdition-Profile", "MicroEdition-Profile: IMP-1.0"), 0,
       kOamsProfileUnsupported},
  };
  for (const Case& c : cases) {
    TestEnv env;
    // An empty JAD text stands for no JAD, which OamsJadManifestVerify receives as
    // kOamsInvalidHandle.
    const OamsHandle jad = c.jad.empty() ? kOamsInvalidHandle : openJad(env, c.jad);
    {
      // The inner scope closes the manifest and its JAR before the JAD is closed below.
      Manifest manifest(env, c.manifest);
      EXPECT_EQ(OamsJadManifestVerify(env.handle(), jad, manifest.handle(), c.trusted), c.result)
          << c.name;
    }
    if (jad != kOamsInvalidHandle) {
      EXPECT_EQ(OamsDescriptorClose(env.handle(), jad), kOamsOk);
    }
  }
}

// The merge takes the JAD first and the manifest second. The expected order is the manifest's keys
// in its order, carrying the JAD's value for a shared key (MIDlet-Name), followed by the JAD-only
// key X.
TEST(Descriptor, MergeKeepsJadValues) {
  TestEnv env;
  const OamsHandle jad = openJad(env, "MIDlet-Name: FromJad\nX: jad\n");
  Manifest manifest(env, "Y: manifest\nMIDlet-Name: FromManifest\nZ: manifest\n");
  int32_t error = 99;
  const OamsHandle merged = OamsDescriptorMerge(env.handle(), jad, manifest.handle(), &error);
  ASSERT_EQ(error, kOamsOk);
  std::string order;
  // The merged record's attribute list is walked directly, so the test checks both node order and
  // values, not just look-ups.
  const auto* d = vsDescriptor_open(merged);
  ASSERT_NE(d, nullptr);
  for (const OamsAttribute* a = d->attributes.get(); a != nullptr; a = a->next.get())
    order += std::string(a->key.get(), a->keyLength) + "=" +
             std::string(a->value.get(), a->valueLength) + ";";
  EXPECT_EQ(order, "Y=manifest;MIDlet-Name=FromJad;Z=manifest;X=jad;");
  int32_t length = 0;
  // Index 2 yields the MIDlet-Name value here. LookUps shows the index is not bounded by the
  // attribute count: 8 is in range but absent on a two-attribute JAD.
  const char* name = OamsDescriptorGetValueByIndex(env.handle(), merged, 2, &length, &error);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name, length), "FromJad");
  EXPECT_EQ(OamsDescriptorClose(env.handle(), merged), kOamsOk);
  EXPECT_EQ(OamsDescriptorClose(env.handle(), jad), kOamsOk);
}

// Thousands of keys on both sides: the second descriptor's order, with the
// first's values where both have the key, then the first's other keys in
// its order.
TEST(Descriptor, MergeOfManyKeysKeepsOrderAndFirstValues) {
  // Worked through: k1000 to k1999 are shared and keep "first", k2000 to k2999 exist only in the
  // second and keep "second", and k0 to k999 exist only in the first and follow at the end. That
  // gives 3000 nodes in all.
  TestEnv env;
  std::string first, second;
  for (int32_t i = 0; i < 2000; ++i) first += "k" + std::to_string(i) + ": first\n";
  for (int32_t i = 1000; i < 3000; ++i) second += "k" + std::to_string(i) + ": second\n";
  std::string expected;
  for (int32_t i = 1000; i < 3000; ++i) expected += "k" + std::to_string(i) + (i < 2000 ? "=first;" : "=second;");
  for (int32_t i = 0; i < 1000; ++i) expected += "k" + std::to_string(i) + "=first;";
  const OamsHandle a = openJad(env, first);
  const OamsHandle b = openJad(env, second);
  int32_t error = 99;
  const OamsHandle merged = OamsDescriptorMerge(env.handle(), a, b, &error);
  ASSERT_EQ(error, kOamsOk);
  std::string order;
  for (const OamsAttribute* n = vsDescriptor_open(merged)->attributes.get(); n != nullptr; n = n->next.get())
    order += std::string(n->key.get(), n->keyLength) + "=" + std::string(n->value.get(), n->valueLength) + ";";
  EXPECT_EQ(order, expected);
  // The merged descriptor is closed before both of its sources, so it must own everything it uses.
  for (const OamsHandle h : {merged, b, a}) EXPECT_EQ(OamsDescriptorClose(env.handle(), h), kOamsOk);
}

// Every allocation of opening and merging can fail: -1, nothing left behind.
TEST(Descriptor, NoMemory) {
  // `before` is taken after the environment exists, so any difference afterwards is left over from
  // a failed open.
  TestEnv env;
  const int32_t before = TestEnv::live();
  // allowAllocations(n) lets n allocations succeed and fails the rest; -1 removes the limit. For
  // opening, a budget of 0 to 3 may or may not be enough: a refusal must say kOamsNoMemory and
  // free everything, while a success is simply closed.
  for (int32_t allowed = 0; allowed < 4; ++allowed) {
    TestEnv::allowAllocations(allowed);
    int32_t error = 0;
    const OamsHandle d = OamsJadOpen(env.handle(), static_cast<int32_t>(kComplete.size()),
                                     kComplete.data(), nullptr, &error);
    if (d == kOamsInvalidHandle) {
      EXPECT_EQ(error, kOamsNoMemory) << allowed;
      EXPECT_EQ(TestEnv::live(), before) << allowed;
    } else {
      EXPECT_EQ(OamsDescriptorClose(env.handle(), d), kOamsOk);
    }
  }
  TestEnv::allowAllocations(-1);
  // Both sources are opened with no limit, so that only the merge's own allocations meet the
  // budget.
  const OamsHandle a = openJad(env, kComplete);
  const OamsHandle b = openJad(env, "X: 1\nMIDlet-Name: N\n");
  const int32_t opened = TestEnv::live();
  // Every budget from 0 to 3 must fail the merge, which means it needs at least four allocations.
  // Each failure must leave the live count exactly as it was after both opens.
  for (int32_t allowed = 0; allowed < 4; ++allowed) {
    TestEnv::allowAllocations(allowed);
    int32_t error = 0;
    EXPECT_EQ(OamsDescriptorMerge(env.handle(), a, b, &error), kOamsInvalidHandle) << allowed;
    EXPECT_EQ(error, kOamsNoMemory);
    EXPECT_EQ(TestEnv::live(), opened) << allowed;
  }
  TestEnv::allowAllocations(-1);
  EXPECT_EQ(OamsDescriptorClose(env.handle(), a), kOamsOk);
  EXPECT_EQ(OamsDescriptorClose(env.handle(), b), kOamsOk);
}

TEST(Descriptor, LookUps) {
  TestEnv env;
  const OamsHandle e = env.handle();
  const OamsHandle d = openJad(env, "MIDlet-Version: 2.3\nMIDlet-Jar-URL: http://h/game.jar\n");
  EXPECT_EQ(value(env, d, "MIDlet-Jar-URL"), "http://h/game.jar");
  // Key look-up is exact and case-sensitive: a lower-case key and a truncated key both come back
  // as code -17.
  EXPECT_EQ(value(env, d, "midlet-jar-url"), "<-17>");
  EXPECT_EQ(value(env, d, "MIDlet-Jar-UR"), "<-17>");
  int32_t length = 0;
  int32_t error = 0;
  EXPECT_EQ(OamsDescriptorGetValueByIndex(e, d, 17, &length, &error), nullptr);
  EXPECT_EQ(error, kOamsOutOfRange);
  EXPECT_EQ(OamsDescriptorGetValueByIndex(e, d, -1, &length, &error), nullptr);
  EXPECT_EQ(error, kOamsOutOfRange);
  EXPECT_EQ(OamsDescriptorGetValueByIndex(e, d, 8, &length, &error), nullptr);
  EXPECT_EQ(error, kOamsAbsent);
  EXPECT_EQ(OamsDescriptorGetValueByIndex(e, d, 1, nullptr, &error), nullptr);
  EXPECT_EQ(error, kOamsBadArgument);
  // A key length of 0 is refused as a bad argument, whatever the pointer holds.
  EXPECT_EQ(OamsDescriptorGetValueByKey(e, d, "A", 0, &length, &error), nullptr);
  EXPECT_EQ(error, kOamsBadArgument);
  int32_t v[3] = {-1, -1, -1};
  EXPECT_EQ(OamsDescriptorGetVersion(e, d, &v[0], &v[1], &v[2]), kOamsOk);
  // Packing major*10000 + minor*100 + micro turns "2.3" into 20300, so a missing third part reads
  // as 0.
  EXPECT_EQ(v[0] * 10000 + v[1] * 100 + v[2], 20300) << "2.3 is 2, 3, 0";
  EXPECT_EQ(OamsDescriptorGetVersion(e, d, &v[0], nullptr, &v[2]), kOamsBadArgument);

  // Bad handles: -1, a record without the tag, a -1 environment.
  LowCopy fake(std::string(12, '\0'));
  // Twelve zero bytes stand in for a record without the descriptor tag, so every call must refuse
  // it rather than read it as a descriptor.
  const OamsHandle untagged = vsDescriptor_handle(fake.data());
  for (OamsHandle bad : {kOamsInvalidHandle, untagged}) {
    EXPECT_EQ(OamsDescriptorGetValueByIndex(e, bad, 2, &length, &error), nullptr);
    EXPECT_EQ(error, kOamsBadArgument);
    EXPECT_EQ(OamsJadVerify(e, bad), kOamsBadArgument);
    EXPECT_EQ(OamsManifestVerify(e, bad), kOamsBadArgument);
    // A -1 JAD means "no JAD"; one without the tag is refused.
    EXPECT_EQ(OamsJadManifestVerify(e, bad, d, 0),
              bad == kOamsInvalidHandle ? kOamsMidletMissing : kOamsBadArgument);
    EXPECT_EQ(OamsJadManifestVerify(e, d, bad, 0), kOamsBadArgument);
    EXPECT_EQ(OamsDescriptorGetVersion(e, bad, &v[0], &v[1], &v[2]), kOamsBadArgument);
    EXPECT_EQ(OamsDescriptorMerge(e, d, bad, &error), kOamsInvalidHandle);
    EXPECT_EQ(error, kOamsBadArgument);
    EXPECT_EQ(OamsDescriptorClose(e, bad), kOamsBadArgument);
  }
  // An invalid environment handle is refused even when the descriptor handle is good.
  EXPECT_EQ(OamsDescriptorGetValueByIndex(kOamsInvalidHandle, d, 2, &length, &error), nullptr);
  EXPECT_EQ(error, kOamsBadArgument);
  EXPECT_EQ(OamsDescriptorClose(kOamsInvalidHandle, d), kOamsBadArgument);
  EXPECT_EQ(OamsDescriptorClose(e, d), kOamsOk);
}

// Version parsing has its own codes, separate from the verify checks: no dot ("12") gives
// kOamsNotFound, a non-digit gives kOamsMalformed, a trailing dot gives kOamsBadArgument, and a
// part too large for int32 gives kOamsNumberRange.
TEST(Descriptor, VersionCodes) {
  struct Case {
    const char* version;
    int32_t result;
  } const cases[] = {{"1.2.3", kOamsOk}, {"12", kOamsNotFound}, {"a.1", kOamsMalformed},
                     {"1.", kOamsBadArgument}, {"1.99999999999", kOamsNumberRange}};
  for (const Case& c : cases) {
    TestEnv env;
    const OamsHandle d = openJad(env, std::string("MIDlet-Version: ") + c.version);
    int32_t v[3];
    EXPECT_EQ(OamsDescriptorGetVersion(env.handle(), d, &v[0], &v[1], &v[2]), c.result)
        << c.version;
    EXPECT_EQ(OamsDescriptorClose(env.handle(), d), kOamsOk);
  }
  TestEnv env;
  // A single line without a trailing newline still opens. The version look-up then reports the key
  // as absent.
  const OamsHandle d = openJad(env, "A: 1");
  int32_t v[3];
  EXPECT_EQ(OamsDescriptorGetVersion(env.handle(), d, &v[0], &v[1], &v[2]), kOamsAbsent);
  EXPECT_EQ(OamsDescriptorClose(env.handle(), d), kOamsOk);
}

// The JAD read through a callback, and the opening failures.
const std::string* gJadText;
int32_t gJadCalls;

// This checks that the JAD reader assembles the text from pieces of at most two bytes and retries
// zero-length answers instead of treating them as failure. gJadCalls must be reset before each
// open.
int32_t readJad(void* buffer, int32_t offset, int32_t size) {
  // Two bytes at a time, with an empty answer before each.
  if (++gJadCalls % 2 == 1) return 0;
  const int32_t n = std::min(size, 2);
  std::memcpy(buffer, gJadText->data() + offset, n);
  return n;
}

// A negative answer from the callback must fail the open with kOamsReadFailed.
int32_t failingRead(void*, int32_t, int32_t) { return -1; }

TEST(Descriptor, JadOpen) {
  TestEnv env;
  const OamsHandle e = env.handle();
  // gJadText must point at the text whose size is passed, because readJad copies from it at
  // whatever offset the reader asks for.
  gJadText = &kComplete;
  gJadCalls = 0;
  int32_t error = 99;
  const auto size = static_cast<int32_t>(kComplete.size());
  const OamsHandle d = OamsJadOpen(e, size, nullptr, readJad, &error);
  ASSERT_EQ(error, kOamsOk);
  EXPECT_EQ(value(env, d, "MIDlet-1"), "Game,,game.Main");
  EXPECT_EQ(OamsJadVerify(e, d), kOamsOk);
  EXPECT_EQ(OamsDescriptorClose(e, d), kOamsOk);

  struct Case {
    const char* name;
    OamsHandle env;
    int32_t size;
    const void* buffer;
    VsDescriptorReadCallback read;
    int32_t error;
  } const cases[] = {
      {"no environment", kOamsInvalidHandle, size, kComplete.data(), nullptr, kOamsBadArgument},
      {"size 0", e, 0, kComplete.data(), nullptr, kOamsBadArgument},
      {"negative size", e, -1, kComplete.data(), nullptr, kOamsBadArgument},
      {"no source", e, size, nullptr, nullptr, kOamsBadArgument},
      {"read fails", e, size, nullptr, failingRead, kOamsReadFailed},
      {"malformed", e, 4, "a b:", nullptr, kOamsMalformed},
  };
  // After each refused open the live count must be back to 1, so no partial descriptor or buffer
  // survives the failure.
  for (const Case& c : cases) {
    EXPECT_EQ(OamsJadOpen(c.env, c.size, c.buffer, c.read, &error), kOamsInvalidHandle) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(TestEnv::live(), 1) << c.name << ": everything released";
  }
}

}  // namespace

namespace {

// The installer's work-area environment: 8 KB serve a JAD, a JAR and its
// manifest; a small area runs out with -1 and keeps working.
TEST(DescriptorEnv, WorkArea) {
  // 8192 bytes must hold a JAD, a JAR record and its manifest at the same time, as this test
  // checks before filling the area.
  constexpr int32_t kArea = 8192;
  LowCopy area(std::string(kArea, '\0'));
  int32_t error = 99;
  EXPECT_EQ(OamsEnvInitialize(0, area.data(), &error), kOamsInvalidHandle);
  EXPECT_EQ(error, kOamsBadArgument);
  EXPECT_EQ(OamsEnvInitialize(kArea, nullptr, &error), kOamsInvalidHandle);
  EXPECT_EQ(error, kOamsBadArgument);
  // 48 bytes cannot even hold the environment's own record, which is reported as kOamsNoMemory
  // rather than as a bad argument.
  EXPECT_EQ(OamsEnvInitialize(48, area.data(), &error), kOamsInvalidHandle)
      << "no room for the record";
  EXPECT_EQ(error, kOamsNoMemory);

  const OamsHandle env = OamsEnvInitialize(kArea, area.data(), &error);
  ASSERT_EQ(error, kOamsOk);
  const OamsEnv* record = vsDescriptor_env(env);
  EXPECT_NE(record->heap, kOamsNoHeap);
  // A fresh environment reports a heap and an allocate field of 0.
  EXPECT_EQ(record->allocate, 0u);
  const OamsHandle jad = OamsJadOpen(env, static_cast<int32_t>(kComplete.size()), kComplete.data(),
                                     nullptr, &error);
  ASSERT_EQ(error, kOamsOk);
  // The manifest lacks MIDlet-Jar-URL, which only the JAD needs, and still verifies against the
  // complete JAD.
  const std::string manifestText = with("MIDlet-Jar-URL", "");
  const LowCopy zip(buildZip({{"META-INF/MANIFEST.MF", {manifestText.begin(), manifestText.end()},
                               true}}));
  const OamsHandle jar = OamsJarOpen(env, zip.size(), zip.data(), nullptr, &error);
  ASSERT_EQ(error, kOamsOk);
  const OamsHandle manifest = OamsManifestOpen(env, jar, &error);
  ASSERT_EQ(error, kOamsOk);
  EXPECT_EQ(OamsJadManifestVerify(env, jad, manifest, 0), kOamsOk);
  // Fill the area with copies of the JAD until it refuses.
  std::vector<OamsHandle> copies;
  // Copies are opened until the area refuses. The refusal must be kOamsNoMemory after more than
  // two copies, and the JAD, JAR and manifest above are still open at that point.
  for (;;) {
    const OamsHandle d = OamsJadOpen(env, static_cast<int32_t>(kComplete.size()),
                                     kComplete.data(), nullptr, &error);
    if (d == kOamsInvalidHandle) break;
    copies.push_back(d);
  }
  EXPECT_EQ(error, kOamsNoMemory);
  EXPECT_GT(copies.size(), 2u);
  for (OamsHandle d : copies) EXPECT_EQ(OamsDescriptorClose(env, d), kOamsOk);
  // Once the copies are closed, their space must be reusable for a new open.
  EXPECT_NE(OamsJadOpen(env, static_cast<int32_t>(kComplete.size()), kComplete.data(), nullptr,
                        &error),
            kOamsInvalidHandle)
      << "released memory serves again";
  EXPECT_EQ(OamsEnvFinalize(env), kOamsOk);
  // Finalizing an invalid handle is refused.
  EXPECT_EQ(OamsEnvFinalize(kOamsInvalidHandle), kOamsBadArgument);
}

}  // namespace
