// Files of the window framework: the command line kept in
// "\Temp\Parameter.txt" and the whole-file reader.
//
// The parameter file holds the UTF-16 units of one command line, with no
// byte-order mark and no terminator; a trailing odd byte is not a unit.
#pragma once

#include <string>

#include "ce/core/windows_types.h"
#include "storage/bytebuf.h"

inline constexpr const WCHAR* kParameterFilePath = u"\\Temp\\Parameter.txt";

// 1 when written, 0 when the file cannot be made or written whole.
int WriteParameterFile(const std::u16string& text);
// 1 with the file's text, 0 when it cannot be read.
int ReadParameterFile(std::u16string* text);
// 1 when every byte of the file is in `out` (sized to the file), else 0.
int ReadWholeFile(const WCHAR* path, cByteBuf* out);
