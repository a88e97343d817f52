// Natives of javax.microedition.lcdui.Image: surfaces made from encoded
// data, off-screens, ARGB arrays and regions; their sizes; the read-back of
// pixels; the finalizer that frees the surface.
//
// Every range a native is handed is checked against the array or the image
// in 64 bits before any port call (ArrayIndexOutOfBoundsException,
// IllegalArgumentException); nothing is touched then. A create call's
// error maps: -1 OutOfMemoryError, -2 IOException, -3
// IllegalArgumentException, -4 the result -4, other RuntimeException.
#pragma once

// nInitClass()V: looks up the field ids; logs "Could not get class Image."
// when the class is missing.
extern "C" void Java_javax_microedition_lcdui_Image_nInitClass();
// nCreateImage([BII)I: decodes length bytes from offset.
extern "C" void Java_javax_microedition_lcdui_Image_nCreateImage();
// nGetWidth(IZ)I, nGetHeight(IZ)I: 0 for the handles 0 and -1.
extern "C" void Java_javax_microedition_lcdui_Image_nGetWidth();
extern "C" void Java_javax_microedition_lcdui_Image_nGetHeight();
// nCreateOffScreen(II)I: -1 throws OutOfMemoryError.
extern "C" void Java_javax_microedition_lcdui_Image_nCreateOffScreen();
// nCreateRGBImage([IIIZ)I: the array must hold width x height words.
extern "C" void Java_javax_microedition_lcdui_Image_nCreateRGBImage();
// nCreateRegion(IIIIIIZ)I: the port makes no region images
// (IllegalArgumentException); nothing for the source handles 0 and -1.
extern "C" void Java_javax_microedition_lcdui_Image_nCreateRegion();
// nGetRGB(I[IIIIIIIIZ)V: rows of width words from rgb[offset], row r at
// offset + r * scan (upwards for a negative scan); opaque pixels read with
// alpha 0xFF.
extern "C" void Java_javax_microedition_lcdui_Image_nGetRGB();
// nInvalid()I: -1.
extern "C" void Java_javax_microedition_lcdui_Image_nInvalid();
// finalize()V: frees the surface once; the field becomes -1.
extern "C" void Java_javax_microedition_lcdui_Image_finalize();
