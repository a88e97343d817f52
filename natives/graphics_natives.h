// Natives of javax.microedition.lcdui.Graphics: the Java-visible state
// (translation, clips, colour) kept in the object's fields and mirrored
// into its graphics context, the argument checks, and the drawing calls.
//
// Coordinates are translated by the origin before they reach the context.
// Every clip the context gets is the requested rectangle cut by the upper
// clip and the surface (lcdui_cut). Ranges are compared in 64 bits; a
// failed check throws before anything is drawn or stored. Text is placed by
// its anchor from the width of its characters and the metrics of the
// context's font, and drawn by the font port.
#pragma once

#define VS_GRAPHICS_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_Graphics_##name()

// nInitClass()V: looks up the field ids of Graphics and Image.
VS_GRAPHICS_NATIVE(nInitClass);
// nCreateContext(I)I: a context on the surface; 0 is the screen
// (RuntimeException "virtual screen cannot be used." without one), -1 none.
// OutOfMemoryError when the port makes none.
VS_GRAPHICS_NATIVE(nCreateContext);
// nInvalid()I: -1.
VS_GRAPHICS_NATIVE(nInvalid);
// nSetFont(I)V: the context's font, unless the handle is 0 or -1.
VS_GRAPHICS_NATIVE(nSetFont);
// Colour and stroke: setColor(I)V keeps the low 24 bits; setColor(III)V and
// setGrayScale(I)V take 0..255 (IllegalArgumentException otherwise);
// getGrayScale()I weighs 306, 601, 117 (/1024); setStrokeStyle(I)V 0 or
// 1; getStrokeStyle()I; getDisplayColor(I)I the shown colour as 0x00RRGGBB.
VS_GRAPHICS_NATIVE(setColor__I);
VS_GRAPHICS_NATIVE(setColor__III);
VS_GRAPHICS_NATIVE(setGrayScale);
VS_GRAPHICS_NATIVE(getGrayScale);
VS_GRAPHICS_NATIVE(setStrokeStyle);
VS_GRAPHICS_NATIVE(getStrokeStyle);
VS_GRAPHICS_NATIVE(getDisplayColor);
// Translation and clips: translate(II)V and setOrigin(II)V keep both clips
// in place on the surface; setClip(IIII)V (a negative size stores and
// applies the empty clip at (x, y)); clipRect(IIII)V; setUpperClip(IIII)V.
VS_GRAPHICS_NATIVE(translate);
VS_GRAPHICS_NATIVE(setOrigin);
VS_GRAPHICS_NATIVE(setClip);
VS_GRAPHICS_NATIVE(clipRect);
VS_GRAPHICS_NATIVE(setUpperClip);
// Shapes; sizes that draw nothing never throw.
VS_GRAPHICS_NATIVE(drawLine);
VS_GRAPHICS_NATIVE(drawRect);
VS_GRAPHICS_NATIVE(fillRect);
VS_GRAPHICS_NATIVE(drawRoundRect);
VS_GRAPHICS_NATIVE(fillRoundRect);
VS_GRAPHICS_NATIVE(drawArc);
VS_GRAPHICS_NATIVE(fillArc);
VS_GRAPHICS_NATIVE(fillTriangle);
// Text: drawString(Ljava/lang/String;III)V (NullPointerException, then
// IllegalArgumentException for an invalid text anchor);
// drawSubstring(Ljava/lang/String;IIIII)V (NullPointerException,
// StringIndexOutOfBoundsException for a range outside the string, then the
// anchor); drawChar(CIII)V (the anchor); drawChars([CIIIII)V
// (NullPointerException, the anchor, then ArrayIndexOutOfBoundsException).
// Nothing is drawn for no characters.
VS_GRAPHICS_NATIVE(drawString);
VS_GRAPHICS_NATIVE(drawSubstring);
VS_GRAPHICS_NATIVE(drawChar);
VS_GRAPHICS_NATIVE(drawChars);
// Images and pixels.
VS_GRAPHICS_NATIVE(drawImage);
VS_GRAPHICS_NATIVE(drawRegion);
VS_GRAPHICS_NATIVE(copyArea);
VS_GRAPHICS_NATIVE(drawRGB);
// clearRect()V: the whole surface white; the context keeps that clip and
// colour, _nRGB stays.
VS_GRAPHICS_NATIVE(clearRect);
// finalize()V: frees the context once; the field becomes -1.
VS_GRAPHICS_NATIVE(finalize);

#undef VS_GRAPHICS_NATIVE
