// The message names, the text of WM_COPYDATA and the resume question.
#include "port/host/vm_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "port/host/resume_text.h"
#include "port/kjava_gfx/kjava_gfx_display.h"

namespace {

// Narrows each UTF-16 unit to one char up to the terminator; every text compared here is ASCII, so
// no unit loses bits.
std::string ascii(const char16_t* text) {
  std::string out;
  for (; *text != 0; ++text) out += static_cast<char>(*text);
  return out;
}

// Walks the whole table. A named entry must come back as its own name. A null-named one must come
// back as its id in decimal, the same text any unknown id gets.
TEST(VmMessages, NamesAndNumbers) {
  VmMessageNameBuffer buffer;
  size_t named = 0;
  for (const VmMessageEntry& e : kVmMessages) {
    const std::string name = ascii(VmMessageGetName(e.id, &buffer));
    if (e.name != nullptr) {
      ++named;
      EXPECT_EQ(name, ascii(e.name));
    } else {
      EXPECT_EQ(name, std::to_string(e.id));
    }
  }
  EXPECT_EQ(named, 25u);
  EXPECT_EQ(ascii(VmMessageGetName(0x4a0, &buffer)), "VM_NOTIFY_STOP_MIDLET");
  // 0x46d is 1133 and sits in the table with a null name, so it prints as a number.
  EXPECT_EQ(ascii(VmMessageGetName(0x46d, &buffer)), "1133");
  EXPECT_EQ(ascii(VmMessageGetName(0, &buffer)), "0");
  // The largest id gives ten digits, which with the terminator fit the buffer's 12 units.
  EXPECT_EQ(ascii(VmMessageGetName(0xFFFFFFFFu, &buffer)), "4294967295");
  // Two buffers keep two texts.
  VmMessageNameBuffer other;
  // The first text is read after the second call, so each call must write into its own buffer, not
  // into shared storage.
  const char16_t* a = VmMessageGetName(7, &buffer);
  const char16_t* b = VmMessageGetName(8, &other);
  EXPECT_EQ(ascii(a), "7");
  EXPECT_EQ(ascii(b), "8");
  static_assert(VM_SET_FULL_SCREEN_MODE == kVmSetFullScreenMode);
  // Suite 3 stays in the low half and MIDlet 1 moves to bits 16-31, giving 0x10003.
  static_assert(VmMidletWord(3, 1) == (1u << 16 | 3));
}

TEST(VmMessages, CopyDataText) {
  using Reader = bool (*)(uintptr_t, uint32_t, const void*, std::u16string*);
  const struct {
    const char* what;
    Reader read;
    uintptr_t own;    // the dwData it takes
    uintptr_t other;  // one it refuses
  } readers[] = {{"resume text", VmCopyDataText, 1, 0}, {"command line", AmsCopyDataCommandLine, 0, 1}};
  const char16_t units[] = u"ABCDEFG";
  for (const auto& r : readers) {
    std::u16string text = u"old";
    // Ten bytes are five units, so "ABCDE" replaces the old text.
    ASSERT_TRUE(r.read(r.own, 10, units, &text)) << r.what;
    EXPECT_EQ(text, u"ABCDE") << r.what << ": no terminator is looked for";
    ASSERT_TRUE(r.read(r.own, 3, units, &text)) << r.what;
    EXPECT_EQ(text, u"A") << r.what << ": the odd byte is no unit";
    ASSERT_TRUE(r.read(r.own, 0, nullptr, &text)) << r.what;
    EXPECT_EQ(text, u"") << r.what;
    text = u"kept";
    EXPECT_FALSE(r.read(r.other, 10, units, &text)) << r.what;
    // dwData 2 is refused by both readers, and so is a nonzero byte count with null data.
    EXPECT_FALSE(r.read(2, 10, units, &text)) << r.what;
    EXPECT_FALSE(r.read(r.own, 10, nullptr, &text)) << r.what;
    EXPECT_EQ(text, u"kept") << r.what << ": a refused copy leaves the text";
  }
}

TEST(VmMessages, ResumeTextReplacesOnlyTheFirstName) {
  const struct {
    const char16_t* format;
    const char16_t* text;
  } cases[] = {
      {u"Resume %s?", u"Resume Game?"},
      {u"%d %s %n %s", u"%d Game %n %s"},
      {u"no name %", u"no name %"},
      {u"%s", u"Game"},
      {u"%%s", u"%Game"},
      {u"", u""},
  };
  // "%%s" is not an escape: the first "%s" found starts at the second '%', so the text becomes
  // "%Game".
  for (const auto& c : cases) EXPECT_EQ(VmFormatResumeText(c.format, u"Game"), c.text);
}

}  // namespace
