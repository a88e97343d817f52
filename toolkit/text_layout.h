// Measuring and line breaking of toolkit strings with a font.
//
// A string -1 measures as empty. A line is the characters up to and
// including its line feed, or as many as fit the width, ended at a word:
// after the last space that fits (a space just past the fitting characters
// goes with the line), inside a word only when no space fits. The next
// line of text that remains always has at least one character, so layout
// always progresses. Ranges (start, count) must lie within the string (error 3).
// Sizes come back as {width, height}.
#pragma once

#include <cstdint>

int32_t joeText_width(int32_t font, int32_t string);
int32_t joeText_substringWidth(int32_t font, int32_t string, int32_t start, int32_t count);
void joeText_size(int32_t font, int32_t string, int32_t out[2]);
// The width of the characters up to and including the first line feed.
void joeText_firstLineSize(int32_t font, int32_t string, int32_t out[2]);
// The string broken into lines of at most maxWidth (the string's own width
// when maxWidth is negative); at least one font height high.
void joeText_blockSize(int32_t font, int32_t string, int32_t maxWidth, int32_t out[2]);
void joeText_blockSizeRange(int32_t font, int32_t string, int32_t start, int32_t count, int32_t maxWidth,
                            int32_t out[2]);
// The string shown as "*" characters, as many a line as fit maxWidth.
void joeText_maskedBlockSize(int32_t font, int32_t string, int32_t maxWidth, int32_t out[2]);
// Characters of the line from start (at least 1), or -1 at the end of the
// text.
int32_t joeText_lineLength(int32_t font, int32_t string, int32_t start, int32_t width);
// Characters of the line from start that fit width, else secondWidth,
// else as many as fit width one by one; 0 when none fits, -1 at the end.
int32_t joeText_fitLength(int32_t font, int32_t string, int32_t start, int32_t width, int32_t secondWidth);

// The common core over characters already pinned: the next line's length
// in chars[0..available), -1 when available is 0.
int32_t joeText_lineLengthOf(int32_t font, const uint16_t* chars, int32_t available, int32_t width, bool grow,
                             bool noForce);
// The width of a line of chars[0..count) as it shows: without the spaces
// it ends with.
int32_t joeText_lineWidthOf(int32_t font, const uint16_t* chars, int32_t count);
