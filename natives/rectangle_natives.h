// Natives of com.vostel.util.Rectangle over the rectangle rules of
// lcdui_geometry.h. Sums of ints wrap as in Java.
//
// nInitialize()I (static): looks the class and its fields "x", "y",
// "width" and "height" up once per run; 1 when the class exists, else 0.
// nContainsPoint(IIIIII)Z: x <= px <= x + w and y <= py <= y + h.
// contains(8 ints)Z: both corners of the second rectangle, (x2, y2) and
// (x2 + w2, y2 + h2), lie in the first by that rule.
// intersects(8 ints)Z: the overlap test (a size of 0 still counts).
// intersection(Rectangle r, x, y, w, h) and union(...): r cut down to, or
// grown over, the bounds by the saturating rules, in place; r is the
// result. A null r throws NullPointerException.
#pragma once

extern "C" void Java_com_vostel_util_Rectangle_nInitialize();
extern "C" void Java_com_vostel_util_Rectangle_nContainsPoint();
extern "C" void Java_com_vostel_util_Rectangle_contains();
extern "C" void Java_com_vostel_util_Rectangle_intersects();
extern "C" void Java_com_vostel_util_Rectangle_intersection();
extern "C" void Java_com_vostel_util_Rectangle_union();
