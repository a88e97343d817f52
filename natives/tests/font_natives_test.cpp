// The Font natives over this tree's text layer: every font reports the
// default font's metrics, the width natives sum the port's widths, and
// their range checks throw with the argument in the message.
#include "natives/font_natives.h"

#include <cstdint>
#include <string>
#include <vector>

#include "natives/tests/lcdui_natives_fixture.h"

namespace font_natives_test {

#define F(name) Java_javax_microedition_lcdui_Font_##name

namespace {

VmWord w(int32_t v) { return static_cast<VmWord>(v); }

constexpr uint32_t kFontSlot = 0;

class FontNativesTest : public LcduiNativesTest {
 protected:
  void SetUp() override {
    LcduiNativesTest::SetUp();
    startFonts();
    call(F(nInitClass), {});
    ASSERT_EQ(takePending(), "");
  }
  void TearDown() override {
    stopFonts();
    LcduiNativesTest::TearDown();
  }
  // A Font object in slot 0 over the port font.
  static VmWord font(int32_t handle, bool isDefault) {
    object(kFontSlot, "javax/microedition/lcdui/Font");
    setInt(kFontSlot, "_nId", handle);
    setBoolean(kFontSlot, "isDefault", isDefault);
    return slot(kFontSlot);
  }
  static int32_t handleOf(const JkFont* f) { return static_cast<int32_t>(vsWord_fromPointer(f)); }
  // The port's width of the UTF-16 units of the text.
  static int32_t portWidth(const std::u16string& text) {
    return JkFontGetCharsWidth(JkFontGetDefault(0), reinterpret_cast<const uint16_t*>(text.data()),
                               static_cast<int32_t>(text.size()));
  }
};

TEST_F(FontNativesTest, EveryFontHasTheDefaultMetrics) {
  const JkFont* d = JkFontGetDefault(0);
  ASSERT_NE(d, nullptr);
  const int32_t handle = call(F(nGetDefault), {0});
  EXPECT_EQ(handle, handleOf(d));
  // The record's metrics through the port's getters: the fonts are made at
  // the first read.
  const int32_t ascent = JkFontGetAscent(d);
  const int32_t height = ascent + JkFontGetDescent(d) + JkFontGetLeading(d);
  ASSERT_GT(height, 0);
  ASSERT_NE(JkFontGetHeight(d), 9) << "a default height of 9 would make the size codes differ";
  // Face and style bits, size codes 8, 0 and 16, and one code of no size.
  struct Request {
    int32_t faceStyle, sizeCode;
  } const requests[] = {{0, 0}, {0, 8}, {0, 16}, {32 | 1, 0}, {64 | 7, 16}, {0, 5}};
  for (const Request& r : requests) {
    const int32_t f = call(F(nCreate), {w(r.faceStyle), w(r.sizeCode)});
    ASSERT_EQ(takePending(), "") << r.faceStyle << "/" << r.sizeCode;
    for (int32_t h : {f, handle}) {
      EXPECT_EQ(call(F(nGetHeight), {w(h)}), height) << r.faceStyle << "/" << r.sizeCode;
      EXPECT_EQ(call(F(nGetBaseline), {w(h)}), ascent);
      EXPECT_EQ(call(F(nGetFaceStyle), {w(h)}), 0);
      EXPECT_EQ(call(F(nGetSizeCode), {w(h)}), 0) << "medium: the height is no size of the table";
    }
  }
  // A font made before the fonts were (handle 0) reads as the default.
  EXPECT_EQ(call(F(nGetHeight), {0}), height);
  EXPECT_EQ(call(F(nInvalid), {}), -1);
}

TEST_F(FontNativesTest, WidthsAreThePortsSums) {
  const VmWord self = font(call(F(nGetDefault), {0}), true);
  EXPECT_EQ(call(F(charWidth), {self, 'W'}), portWidth(u"W"));
  EXPECT_EQ(call(F(charWidth), {self, 0xE9}), portWidth(u"\u00e9")) << "a character of the text layer";
  EXPECT_GT(call(F(charWidth), {self, 'W'}), 0);
  chars(1, "Wide\xc3\xa9 text");
  EXPECT_EQ(call(F(charsWidth), {self, slot(1), 2, 5}), portWidth(u"de\u00e9 t"));
  string(2, "Baseline");
  EXPECT_EQ(call(F(substringWidth), {self, slot(2), 4, 4}), portWidth(u"line"));
  EXPECT_EQ(call(F(substringWidth), {self, slot(2), 0, 8}), portWidth(u"Baseline"));
  EXPECT_EQ(takePending(), "");
}

// The checks in their order, with the messages of the argument at fault.
TEST_F(FontNativesTest, RangeChecksNameTheArgument) {
  const VmWord self = font(call(F(nGetDefault), {0}), true);
  chars(1, "abc");
  string(2, "abc");
  struct Case {
    bool onString;
    bool null;
    int32_t offset, length;
    const char* pending;
    int32_t width;  // when nothing is thrown: of this many leading units
  } const cases[] = {
      {false, true, 0, 0, "java/lang/NullPointerException \"ch: null\"", 0},
      {false, false, -1, 0, "java/lang/ArrayIndexOutOfBoundsException \"offset: -1\"", 0},
      {false, false, 4, 0, "java/lang/ArrayIndexOutOfBoundsException \"offset: 4\"", 0},
      {false, false, -1, -1, "java/lang/ArrayIndexOutOfBoundsException \"offset: -1\"", 0},
      {false, false, 1, -1, "java/lang/ArrayIndexOutOfBoundsException \"length: -1\"", 0},
      {false, false, 1, 3, "java/lang/ArrayIndexOutOfBoundsException \"length: 3\"", 0},
      {false, false, 1, INT32_MAX, "java/lang/ArrayIndexOutOfBoundsException \"length: 2147483647\"", 0},
      {false, false, 3, 0, "", 0},
      {false, false, 0, 3, "", 3},
      {true, true, 0, 0, "java/lang/NullPointerException \"str: null\"", 0},
      {true, false, -1, 1, "java/lang/StringIndexOutOfBoundsException \"offset: -1\"", 0},
      {true, false, 4, 0, "java/lang/StringIndexOutOfBoundsException \"offset: 4\"", 0},
      {true, false, 0, -1, "java/lang/StringIndexOutOfBoundsException \"len: -1\"", 0},
      {true, false, 2, 2, "java/lang/StringIndexOutOfBoundsException \"len: 2\"", 0},
      {true, false, 2, INT32_MAX, "java/lang/StringIndexOutOfBoundsException \"len: 2147483647\"", 0},
      {true, false, 3, 0, "", 0},
      {true, false, 0, 3, "", 3},
  };
  for (const Case& c : cases) {
    const VmWord data = c.null ? 0 : slot(c.onString ? 2 : 1);
    const int32_t got =
        call(c.onString ? F(substringWidth) : F(charsWidth), {self, data, w(c.offset), w(c.length)});
    EXPECT_EQ(takePending(), c.pending)
        << (c.onString ? "string" : "array") << " " << c.offset << ", " << c.length;
    if (*c.pending == '\0') {
      EXPECT_EQ(got, portWidth(std::u16string(u"abc").substr(0, c.width))) << c.offset << ", " << c.length;
    }
  }
}

TEST_F(FontNativesTest, FinalizeGivesBackOnlyFontsThatAreNotTheDefault) {
  const int32_t handle = call(F(nCreate), {0, 16});
  font(handle, true);
  call(F(finalize), {slot(kFontSlot)});
  EXPECT_EQ(getInt(kFontSlot, "_nId"), handle) << "the default font stays";
  font(handle, false);
  call(F(finalize), {slot(kFontSlot)});
  EXPECT_EQ(getInt(kFontSlot, "_nId"), -1);
  call(F(finalize), {slot(kFontSlot)});
  EXPECT_EQ(getInt(kFontSlot, "_nId"), -1) << "once";
  EXPECT_EQ(takePending(), "");
}

}  // namespace

}  // namespace font_natives_test
