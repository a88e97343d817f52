// The JAD and manifest parser: line breaks, continuations, UTF-8, the key
// rule, key classes and repeated keys, in both modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/services/descriptor/attribute_index.h"
#include "vm/services/descriptor/descriptor_env.h"
#include "vm/services/descriptor/descriptor_parser.h"
#include "vm/services/descriptor/tests/test_env.h"

namespace {

// Short names for the two parse modes, used in the case tables.
constexpr int32_t J = kVsParseJad;
constexpr int32_t M = kVsParseManifest;

struct Parsed {
  int32_t code;
  std::vector<std::string> attributes;  // "key=value#index"
};

// Runs one parse in a fresh TestEnv and flattens the returned list into strings, so each case
// compares plain text; the list is freed before the environment goes out of scope, whether the
// parse succeeded or not.
Parsed parse(const std::string& text, int32_t mode) {
  TestEnv env;
  // The parser is handed the LowCopy's text and size rather than the std::string, so embedded NUL
  // bytes and the exact length reach it unchanged.
  LowCopy copy(text);
  Parsed p{99, {}};
  OamsEnv* e = vsDescriptor_env(env.handle());
  OamsAttribute* head = vsDescriptor_parse(e, copy.text(), copy.size(), mode, &p.code);
  // Attributes are read in list order through next, and key and value are cut by their stored
  // lengths rather than by a terminator, so an empty value shows as "key=" and the index follows
  // the last '#'.
  for (OamsAttribute* a = head; a != nullptr; a = a->next.get())
    p.attributes.push_back(std::string(a->key.get(), a->keyLength) + "=" +
                           std::string(a->value.get(), a->valueLength) + "#" +
                           std::to_string(a->keyIndex));
  vsDescriptor_freeAttributes(e, head);
  return p;
}

// Wrapping each entry in brackets keeps entry boundaries visible in a failure message; an empty
// list joins to an empty string, which is what every failing case expects.
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += "[" + x + "]";
  return s;
}

const std::string kLongValue = std::string(52, 'x');  // 20-byte key part + 52 = 72 bytes

struct Case {
  const char* name;
  int32_t mode;
  std::string text;
  int32_t code;
  std::vector<std::string> attributes;
};

// Built once on first call and kept for the process; each row names its mode, input, expected code
// and the attributes in list order.
const std::vector<Case>& cases() {
  // Traced examples: in a manifest "A: 1\n 2\r 3\nB: x" folds to A=123, each continuation losing
  // its one leading blank, while a JAD refuses a folded line; "A: 1\nB: 2\nA: 3\n" yields A=3
  // first because a repeated key takes the new value where it first stood; standard keys match by
  // exact case, so "MIDlet-name" gets -1.
  static const std::vector<Case> table = {
      {"continuation after 72 bytes", M,
       "MIDlet-Description: " + kLongValue + "\r\n more: text\r\n", kOamsOk,
       {"MIDlet-Description=" + kLongValue + "more: text#7"}},
      {"no continuation in a JAD", J, "MIDlet-Description: " + kLongValue + "\r\n more: text\r\n",
       kOamsMalformed, {}},
      {"continuation after LF and CR alone", M, "A: 1\n 2\r 3\nB: x", kOamsOk,
       {"A=123#-1", "B=x#-1"}},
      {"a blank after an empty line is a character", M, "A: 1\n\n B: 2", kOamsMalformed, {}},
      {"CR-only lines in a JAD", J, "MIDlet-Name: A\rMIDlet-Vendor: B\r", kOamsMalformed, {}},
      {"CR-only lines in a manifest", M, "MIDlet-Name: A\rMIDlet-Vendor: B\r", kOamsOk,
       {"MIDlet-Name=A#2", "MIDlet-Vendor=B#4"}},
      {"CR CR LF in a JAD", J, "A: 1\r\r\nB: 2\r", kOamsOk, {"A=1#-1", "B=2#-1"}},
      {"blank before the colon", J, "MIDlet-Name : A\n", kOamsMalformed, {}},
      {"blank before the colon (manifest)", M, "MIDlet-Name : A\n", kOamsMalformed, {}},
      {"no blank after the colon", J, "MIDlet-Name:A", kOamsOk, {"MIDlet-Name=A#2"}},
      {"blanks around the value", J, "MIDlet-Name: \t  A b \t  \n", kOamsOk,
       {"MIDlet-Name=A b#2"}},
      {"empty value", J, "MIDlet-Name:\n", kOamsOk, {"MIDlet-Name=#2"}},
      {"value with colons", J, "MIDlet-Jar-URL: http://h:80/a.jar", kOamsOk,
       {"MIDlet-Jar-URL=http://h:80/a.jar#0"}},
      {"repeated key keeps its place", J, "A: 1\nB: 2\nA: 3\n", kOamsOk, {"A=3#-1", "B=2#-1"}},
      {"MIDlet-n keys", J, "MIDlet-1: a\nMIDlet-01: b\nMIDlet-+1: c\nMIDlet-Push-3: d\n", kOamsOk,
       {"MIDlet-1=a#1000", "MIDlet-01=b#1000", "MIDlet-+1=c#1000", "MIDlet-Push-3=d#1001"}},
      {"not MIDlet-n keys", J,
       "MIDlet-: a\nMIDlet-0: b\nMIDlet-x: c\nMIDlet-Push-0: d\nMIDlet--1: e\nmidlet-1: f\n",
       kOamsOk,
       {"MIDlet-=a#-1", "MIDlet-0=b#-1", "MIDlet-x=c#-1", "MIDlet-Push-0=d#-1",
        "MIDlet--1=e#-1", "midlet-1=f#-1"}},
      {"standard keys match by case", J, "MIDlet-name: a\nMIDlet-Jar-RSA-SHA1: b\n", kOamsOk,
       {"MIDlet-name=a#-1", "MIDlet-Jar-RSA-SHA1=b#16"}},
      {"byte-order mark", J, "\xEF\xBB\xBFMIDlet-Name: A", kOamsOk, {"MIDlet-Name=A#2"}},
      {"byte-order mark alone", J, "\xEF\xBB\xBF", kOamsOk, {}},
      {"0xF0 in a value", J, "MIDlet-Name: A\xF0\x9F\x98\x80", kOamsMalformed, {}},
      {"0xF0 in a manifest", M, "A: 1\n\xF0", kOamsMalformed, {}},
      {"stray continuation byte", J, "A: \x80", kOamsMalformed, {}},
      {"bad continuation byte", J, "A: \xC3\x41", kOamsMalformed, {}},
      {"sequence cut off by the end", J, "A: \xE3\x81", kOamsMalformed, {}},
      {"two and three byte sequences", J, "A: \xC3\xA9\xE3\x81\x82", kOamsOk,
       {"A=\xC3\xA9\xE3\x81\x82#-1"}},
      {"break inside a sequence (manifest)", M, "A: \xE3\x81\r\n \x82\nB: 1", kOamsOk,
       {"A=\xE3\x81\x82#-1", "B=1#-1"}},
      {"break inside a sequence (JAD)", J, "A: \xE3\x81\r\n \x82", kOamsMalformed, {}},
      {"break at the end of a sequence", M, "A: \xE3\r\n", kOamsMalformed, {}},
      {"line starting with a multi-byte key", J, "MIDlet-Name: Foo\n\xE3\x82\xAD\xE3\x83\xBC: v\n",
       kOamsOk, {"MIDlet-Name=Foo#2", "\xE3\x82\xAD\xE3\x83\xBC=v#-1"}},
      {"line starting with a multi-byte key (manifest)", M,
       "MIDlet-Name: Foo\r\n\xC3\xA9: v\r\n", kOamsOk, {"MIDlet-Name=Foo#2", "\xC3\xA9=v#-1"}},
      {"line starting with a multi-byte byte without colon", J, "A: 1\n\xC3\xA9\n",
       kOamsMalformed, {}},
      {"control character", J, "A: 1\x01", kOamsMalformed, {}},
      {"DEL", J, "A: \x7F", kOamsMalformed, {}},
      {"NUL", M, std::string("A: 1\0", 5), kOamsMalformed, {}},
      {"tab in a value", J, "A: a\tb", kOamsOk, {"A=a\tb#-1"}},
      {"no colon", J, "MIDlet-Name\n", kOamsMalformed, {}},
      {"empty key", J, ": value\n", kOamsMalformed, {}},
      {"forbidden key bytes", J, "a/b: c\n", kOamsMalformed, {}},
      {"forbidden key byte @", J, "a@b: c\n", kOamsMalformed, {}},
      {"forbidden key byte tab", J, "a\tb: c\n", kOamsMalformed, {}},
      {"allowed key bytes", J, "a\\b|c~!#$%&*+-.^_`: d\n", kOamsOk,
       {"a\\b|c~!#$%&*+-.^_`=d#-1"}},
      {"only line breaks", M, "\r\n\n\r", kOamsOk, {}},
      {"leading empty lines", J, "\n\nA: 1", kOamsOk, {"A=1#-1"}},
  };
  return table;
}

// Every row is checked even after a failure, and the row's name is streamed into both expectations
// so the report says which input broke.
TEST(DescriptorParser, Cases) {
  for (const Case& c : cases()) {
    const Parsed p = parse(c.text, c.mode);
    EXPECT_EQ(p.code, c.code) << c.name;
    EXPECT_EQ(joined(p.attributes), joined(c.attributes)) << c.name;
  }
}

// Every key of the standard table gets its row.
TEST(DescriptorParser, StandardKeys) {
  std::string text;
  // One line per row of kVsStandardKeys, in table order, each with the value "v".
  for (const VsStandardKeyRow& row : kVsStandardKeys) text += std::string(row.key) + ": v\n";
  const Parsed p = parse(text, J);
  ASSERT_EQ(p.code, kOamsOk);
  ASSERT_EQ(p.attributes.size(), static_cast<size_t>(kVsStandardKeyCount));
  // The i-th attribute must carry the i-th row's key and index i, which ties the index to the
  // row's position in the table and the list order to the line order.
  for (int32_t i = 0; i < kVsStandardKeyCount; ++i)
    EXPECT_EQ(p.attributes[i], std::string(kVsStandardKeys[i].key) + "=v#" + std::to_string(i));
}

// Thousands of keys, each repeated later with a new value, among keys that
// differ only in letter case or extend another key: every key keeps the
// place of its first line and the value of its last.
TEST(DescriptorParser, ManyRepeatedKeysKeepFirstPlaceAndLastValue) {
  constexpr int32_t kKeys = 3000;
  std::string text;
  std::vector<std::string> order;
  std::vector<std::string> last;
  // Models the expected result: a key seen before only takes the new value and a new key appends,
  // so order holds first appearances and last holds the final values.
  auto line = [&](const std::string& key, const std::string& value) {
    text += key + ": " + value + "\n";
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == key) {
        last[i] = value;
        return;
      }
    order.push_back(key);
    last.push_back(value);
  };
  for (int32_t i = 0; i < kKeys; ++i) line("k" + std::to_string(i), "first " + std::to_string(i));
  // "K" keys differ from "k" keys only by letter case and must stay separate entries; with i
  // stepping by 7 this adds 429 of them after the 3000 lowercase keys.
  for (int32_t i = 0; i < kKeys; i += 7) line("K" + std::to_string(i), "upper " + std::to_string(i));
  // Walks down from k2999 in steps of 3 (k2999, k2996, and so on to k2), overwriting values
  // without adding entries; keys such as k1 and k10, where one extends the other, must stay apart.
  for (int32_t i = kKeys - 1; i >= 0; i -= 3) line("k" + std::to_string(i), "again " + std::to_string(i));
  // k1 ends on "last", since the downward walk never reached it.
  line("k1", "last");
  std::vector<std::string> expected;
  // None of these keys is in the standard table, so each expected index is -1.
  for (size_t i = 0; i < order.size(); ++i) expected.push_back(order[i] + "=" + last[i] + "#-1");
  // The same text must give the same list in both modes.
  for (const int32_t mode : {J, M}) {
    const Parsed p = parse(text, mode);
    ASSERT_EQ(p.code, kOamsOk) << mode;
    ASSERT_EQ(p.attributes.size(), expected.size()) << mode;
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(p.attributes[i], expected[i]) << "mode " << mode;
  }
}

// The key index takes room only while the nodes fit beside it: with room for
// the nodes alone, parsing still succeeds (the index gives its room back).
TEST(DescriptorParser, TheKeyIndexNeverCostsANodeItsRoom) {
  std::string text;
  // 200 short lines "K0: v" to "K199: v", all distinct, so each needs its own node.
  for (int32_t i = 0; i < 200; ++i) text += "K" + std::to_string(i) + ": v\n";
  TestEnv env;
  LowCopy copy(text);
  // The allowance is exactly 200 nodes' worth of bytes, so any room the index kept would leave a
  // line without its node.
  TestEnv::allowBytes(200 * static_cast<int64_t>(sizeof(OamsAttribute)));
  int32_t code = 99;
  OamsEnv* e = vsDescriptor_env(env.handle());
  OamsAttribute* head = vsDescriptor_parse(e, copy.text(), copy.size(), J, &code);
  EXPECT_EQ(code, kOamsOk);
  int32_t count = 0;
  for (OamsAttribute* a = head; a != nullptr; a = a->next.get()) ++count;
  EXPECT_EQ(count, 200);
  vsDescriptor_freeAttributes(e, head);
}

// Past the keys a list may be walked for, the index is never given up: a
// descriptor of many keys parses through its growing table where memory
// allows, and is refused as out of memory where the nodes fit but no table
// does, instead of every line's search walking the list.
TEST(DescriptorParser, ALongListIsIndexedOrRefused) {
  struct Case {
    int32_t keys;
    bool roomForTable;
    int32_t code;
  };
  // The first two rows have no cap; the rest cap memory at the nodes alone. Up to
  // kVsAttributeIndex_walkKeys keys the list may be searched without a table, so that row
  // succeeds; one key more needs a table that cannot fit and is refused.
  const Case cases[] = {
      {10000, true, kOamsOk},
      {160000, true, kOamsOk},
      {static_cast<int32_t>(kVsAttributeIndex_walkKeys), false, kOamsOk},
      {static_cast<int32_t>(kVsAttributeIndex_walkKeys) + 1, false, kOamsNoMemory},
      {160000, false, kOamsNoMemory},
  };
  for (const Case& c : cases) {
    std::string text;
    for (int32_t i = 0; i < c.keys; ++i) text += "MIDlet-Key-" + std::to_string(i) + ": v\n";
    // Every seventh key again: a repeat is found, not appended.
    for (int32_t i = 0; i < c.keys; i += 7) text += "MIDlet-Key-" + std::to_string(i) + ": w\n";
    TestEnv env;
    LowCopy copy(text);
    // Memory is capped only for the rows without room for the table.
    if (!c.roomForTable) TestEnv::allowBytes(c.keys * static_cast<int64_t>(sizeof(OamsAttribute)));
    int32_t code = 99;
    OamsEnv* e = vsDescriptor_env(env.handle());
    OamsAttribute* head = vsDescriptor_parse(e, copy.text(), copy.size(), J, &code);
    EXPECT_EQ(code, c.code) << c.keys << " keys";
    int32_t count = 0;
    for (OamsAttribute* a = head; a != nullptr; a = a->next.get()) ++count;
    // A refused parse must return no list at all, so the walk counts 0.
    EXPECT_EQ(count, c.code == kOamsOk ? c.keys : 0) << c.keys << " keys";
    vsDescriptor_freeAttributes(e, head);
  }
}

// No memory for the n-th node: -1, and the nodes before it are released.
TEST(DescriptorParser, NoMemoryReleasesNodes) {
  // With 0, 1 or 2 allocations allowed the three lines cannot all get nodes, so each pass fails at
  // a different node.
  for (int32_t allowed = 0; allowed < 3; ++allowed) {
    TestEnv env;
    LowCopy copy(std::string("A: 1\nB: 2\nC: 3\n"));
    TestEnv::allowAllocations(allowed);
    int32_t code = 0;
    EXPECT_EQ(vsDescriptor_parse(vsDescriptor_env(env.handle()), copy.text(), copy.size(), J, &code),
              nullptr);
    EXPECT_EQ(code, kOamsNoMemory) << allowed << " allocations allowed";
    EXPECT_EQ(TestEnv::live(), 1) << "only the environment record is left";
  }
}

}  // namespace
