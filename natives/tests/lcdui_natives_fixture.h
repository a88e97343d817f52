// Calls of the lcdui natives over the core fixture, as the call stub makes
// them, on the real graphics port: objects of the lcdui classes made
// without their constructors, fields set and read by name, surfaces made
// and read back through the port.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "natives/tests/rms_natives_fixture.h"
#include "port/kjava_gfx/jk_gfx_font.h"
#include "port/kjava_gfx/jk_gfx_image.h"
#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"

class LcduiNativesTest : public RmsNativesTest {
 protected:
  static VmRef& slot(uint32_t i) { return rms_test::gSlots[i]; }

  // A zeroed object of the class in slot i.
  static VmWord object(uint32_t i, const char* className) {
    EXPECT_EQ(vsNativeMethod_newObjectByName(className, &slot(i)), 0) << className;
    return slot(i);
  }
  static void setInt(uint32_t i, const char* field, int32_t value) {
    vsNativeMethod_setFieldByName(field, "I", slot(i), value);
  }
  static int32_t getInt(uint32_t i, const char* field) {
    return vsNativeMethod_getFieldByName(field, "I", slot(i));
  }
  static void setBoolean(uint32_t i, const char* field, bool value) {
    vsNativeMethod_setFieldByName(field, "Z", slot(i), value ? 1 : 0);
  }
  static VmWord ints(uint32_t i, const std::vector<int32_t>& values) {
    slot(i) = vsNativeMethod_newIntArray(values.data(), static_cast<int32_t>(values.size()));
    EXPECT_NE(slot(i), 0u);
    return slot(i);
  }
  static std::vector<int32_t> intsOf(uint32_t i) {
    const int32_t* data = vsNativeMethod_getIntArrayData(slot(i));
    return std::vector<int32_t>(data, data + vsNativeMethod_getIntArrayLength(slot(i)));
  }

  // The text layer of this tree (GDI on x86-64, fixed cells on armel) with
  // the default font and the glyph cache, and its end.
  static void startFonts() {
    jkGfxFont_setUp(240, 274);
    JkFontInitialize();
  }
  static void stopFonts() {
    JkFontFinalize();
    jkGfxFont_tearDown();
  }
  // The character array of a String of the UTF-8 text, kept in slot i.
  static VmWord chars(uint32_t i, const std::string& text) {
    const StringObject* s = vsRef_as<StringObject>(string(i, text));
    slot(i) = s->value;
    EXPECT_EQ(s->offset, 0) << text;
    EXPECT_EQ(vsRef_as<CharArray>(s->value)->length, s->count) << text;
    return slot(i);
  }

  // An Image object in slot i over the surface.
  static VmWord image(uint32_t i, int32_t surface, bool offScreen, int32_t width, int32_t height) {
    object(i, "javax/microedition/lcdui/Image");
    setInt(i, "_nId", surface);
    setBoolean(i, "isOffScreen", offScreen);
    setInt(i, "_nWidth", width);
    setInt(i, "_nHeight", height);
    return slot(i);
  }

  // The off-screen's pixels as 0xRRGGBB, row after row.
  static std::vector<uint32_t> pixels(int32_t surface) {
    const int32_t w = JkOffScreenGetWidth(surface);
    const int32_t h = JkOffScreenGetHeight(surface);
    std::vector<uint32_t> out(static_cast<size_t>(w * h));
    const int32_t rect[4] = {0, 0, w, h};
    JkOffScreenGetARGB(surface, out.data(), w * h, w, rect);
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return out;
  }
  // The first differing pixel of two pictures of the width, "" when equal.
  static std::string firstDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                                     int32_t width) {
    if (got.size() != want.size()) return "sizes differ";
    for (size_t i = 0; i < got.size(); ++i) {
      if (got[i] != want[i]) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d): 0x%06x, want 0x%06x", static_cast<int>(i % width),
                      static_cast<int>(i / width), got[i], want[i]);
        return text;
      }
    }
    return "";
  }
};
