// Toolkit strings: creation, pinning, changes and their refusals, and a
// seeded random run against a model.
#include <random>
#include <string>

#include "toolkit/tests/toolkit_fixture.h"

namespace string_test {

// Copies the string's units while it is pinned, then unpins it, so the result outlives the pin.
std::u16string textOf(int32_t s) {
  const uint16_t* chars = joeString_lockChars(s);
  std::u16string out(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(joeString_length(s)));
  joeString_unlockChars(s);
  return out;
}
// Gives a u16string's data as the uint16_t units that the string calls take.
const uint16_t* units(const std::u16string& text) { return reinterpret_cast<const uint16_t*>(text.data()); }

TEST_F(ToolkitFixture, StringEdges) {
  // A null pointer with count 0 is accepted and gives a valid empty string.
  const int32_t empty = keepString(joeString_fromChars(nullptr, 0));
  ASSERT_NE(empty, kJoeNoHandle);
  EXPECT_EQ(joeString_length(empty), 0);

  // A buffer of capacity 3 filled with "abc" refuses a one-unit insert with error 3. Inserting or
  // deleting zero units at the end still succeeds. Then delete(0, 1) leaves "bc", and inserting
  // "z" at 2 gives "bcz".
  const int32_t b = keepString(joeString_createBuffer(3));
  joeString_set(b, units(u"abc"), 3);
  EXPECT_TOOLKIT_ERROR(joeString_insert(b, units(u"x"), 1, 0), 3);  // full
  joeString_insert(b, nullptr, 0, 3);
  joeString_delete(b, 3, 0);
  EXPECT_EQ(textOf(b), u"abc");
  joeString_delete(b, 0, 1);
  joeString_insert(b, units(u"z"), 1, 2);
  EXPECT_EQ(textOf(b), u"bcz");
  EXPECT_EQ(joeString_capacity(b), 3);

  // Two pins and one unpin leave it pinned: no change, no destroy.
  joeString_lockChars(b);
  // Pins are counted: two locks and one unlock leave a count of 1. A pinned string refuses destroy
  // and set with error 5. Unlocking below zero also reports 5.
  joeString_lockChars(b);
  joeString_unlockChars(b);
  EXPECT_EQ(joeString_lockCount(b), 1u);
  EXPECT_TOOLKIT_ERROR(joeString_destroy(b), 5);
  EXPECT_TOOLKIT_ERROR(joeString_set(b, units(u"q"), 1), 5);
  joeString_unlockChars(b);
  EXPECT_TOOLKIT_ERROR(joeString_unlockChars(b), 5);

  // A fixed string does not change.
  const int32_t fixed = keepString(joeString_fromChars(units(u"hi"), 2));
  EXPECT_TOOLKIT_ERROR(joeString_set(fixed, units(u"q"), 1), 4);
  EXPECT_TOOLKIT_ERROR(joeString_insert(fixed, units(u"q"), 1, 0), 4);
  EXPECT_TOOLKIT_ERROR(joeString_delete(fixed, 0, 1), 4);
  EXPECT_TOOLKIT_ERROR(joeString_capacity(fixed), 4);
}

TEST_F(ToolkitFixture, StringArgumentErrors) {
  const int32_t b = keepString(joeString_createBuffer(4));
  joeString_set(b, units(u"ab"), 2);
  // These checks all expect error 3. They cover a null pointer with a count, negative counts, and
  // the capacity limit itself. They also cover a set of 5 units into capacity 4, an insert at 3
  // past length 2, and a delete range running past the end, including one with count INT32_MAX.
  // Handles 0 and -1 report 4.
  EXPECT_TOOLKIT_ERROR(joeString_fromChars(nullptr, 1), 3);
  EXPECT_TOOLKIT_ERROR(joeString_fromChars(units(u"a"), -1), 3);
  EXPECT_TOOLKIT_ERROR(joeString_createBuffer(-1), 3);
  EXPECT_TOOLKIT_ERROR(joeString_createBuffer(kJoeStringCapacityLimit), 3);
  EXPECT_TOOLKIT_ERROR(joeString_set(b, units(u"abcde"), 5), 3);
  EXPECT_TOOLKIT_ERROR(joeString_set(b, nullptr, 1), 3);
  EXPECT_TOOLKIT_ERROR(joeString_insert(b, units(u"a"), 1, 3), 3);
  EXPECT_TOOLKIT_ERROR(joeString_insert(b, units(u"a"), 1, -1), 3);
  EXPECT_TOOLKIT_ERROR(joeString_insert(b, units(u"a"), -1, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeString_delete(b, 1, 2), 3);
  EXPECT_TOOLKIT_ERROR(joeString_delete(b, 3, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeString_delete(b, 1, INT32_MAX), 3);
  EXPECT_TOOLKIT_ERROR(joeString_length(0), 4);
  EXPECT_TOOLKIT_ERROR(joeString_length(-1), 4);
}

TEST_F(ToolkitFixture, StringRandomEditsMatchAModel) {
#if defined(__arm__)
  // ARM builds run fewer steps.
  constexpr int kSteps = 1000;
#else
  constexpr int kSteps = 10000;
#endif
  constexpr int32_t kCapacity = 40;
  // A fixed seed makes each run repeat the same edits.
  std::mt19937 random(83);
  const int32_t b = keepString(joeString_createBuffer(kCapacity));
  std::u16string model;
  for (int step = 0; step < kSteps; ++step) {
    const int32_t length = static_cast<int32_t>(model.size());
    std::u16string chars;
    const int op = static_cast<int>(random() % 3);
    if (op == 0) {
      // Each operation's arguments are drawn inside the valid bounds. A set takes 0 to 40 units.
      // An insert takes at most the free room, at a position from 0 to the current length. A
      // delete chooses its start first, then a count within what remains. Units span the full
      // 16-bit range, so the string must store them as given.
      const int32_t n = static_cast<int32_t>(random() % (kCapacity + 1));
      for (int32_t i = 0; i < n; ++i) chars.push_back(static_cast<char16_t>(random() & 0xFFFF));
      joeString_set(b, units(chars), n);
      model = chars;
    } else if (op == 1) {
      const int32_t n = static_cast<int32_t>(random() % (kCapacity - length + 1));
      const int32_t at = static_cast<int32_t>(random() % (length + 1));
      for (int32_t i = 0; i < n; ++i) chars.push_back(static_cast<char16_t>(random() & 0xFFFF));
      joeString_insert(b, units(chars), n, at);
      model.insert(static_cast<size_t>(at), chars);
    } else {
      const int32_t at = static_cast<int32_t>(random() % (length + 1));
      const int32_t n = static_cast<int32_t>(random() % (length - at + 1));
      joeString_delete(b, at, n);
      model.erase(static_cast<size_t>(at), static_cast<size_t>(n));
    }
    // The string is compared with the model after every step. The first mismatch stops the run and
    // reports its step and operation.
    ASSERT_EQ(textOf(b), model) << "step " << step << " op " << op;
  }
}

}  // namespace string_test
