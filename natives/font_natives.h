// Natives of javax.microedition.lcdui.Font: fonts made and measured through
// the font port (jk_gfx_font.h). A Font keeps its port font in the int field
// _nId (a JkFont address, -1 while none) and in the boolean isDefault
// whether it is the default font.
//
// The class set-up looks up the two field ids and the port's small, medium
// and large sizes once per run (VM variables). Size codes: 8 small, 0
// medium, 16 large. Widths and metrics never come back negative: a
// negative answer of the port reads 0. The width natives check their
// ranges in 64 bits before measuring, with these messages: "ch: null" /
// "str: null" (NullPointerException), "offset: N" and "length: N" / "len: N"
// (ArrayIndexOutOfBoundsException for arrays, StringIndexOutOfBoundsException
// for strings), N the argument in decimal.
#pragma once

#define VS_FONT_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_Font_##name()

// nInitClass()V (static): field ids and sizes; "Could not get class Font.\n"
// in the error log when the class is missing.
VS_FONT_NATIVE(nInitClass);
// nCreate(II)I (static; face and style bits, size code): the port's font of
// the size code's size. IllegalArgumentException for a size of 0 or less,
// OutOfMemoryError for the port's -1.
VS_FONT_NATIVE(nCreate);
// nGetDefault(I)I (static): the default font.
VS_FONT_NATIVE(nGetDefault);
// Metrics of a font handle (static, (I)I): nGetHeight ascent + descent +
// external leading (0 when any is negative); nGetBaseline the ascent;
// nGetFaceStyle the face and style bits; nGetSizeCode the code whose size
// equals the font's height, tried small, medium, large (0 when none).
VS_FONT_NATIVE(nGetHeight);
VS_FONT_NATIVE(nGetBaseline);
VS_FONT_NATIVE(nGetFaceStyle);
VS_FONT_NATIVE(nGetSizeCode);
// nInvalid()I (static): -1.
VS_FONT_NATIVE(nInvalid);
// charWidth(C)I, charsWidth([CII)I, substringWidth(Ljava/lang/String;II)I:
// widths in this font.
VS_FONT_NATIVE(charWidth);
VS_FONT_NATIVE(charsWidth);
VS_FONT_NATIVE(substringWidth);
// finalize()V: gives back the port font of a font that is not the default
// and has one; the field becomes -1.
VS_FONT_NATIVE(finalize);

#undef VS_FONT_NATIVE
