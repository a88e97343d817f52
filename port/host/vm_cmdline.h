// What the VM program's command line asks for: the first (key, value) pair
// alone counts, and only when its key is not empty.
//
//   "-TCK N"     compatibility-test start of suite N, MIDlet 0 (an empty
//                value asks nothing)
//   "-R S_M"     start of suite S, MIDlet M; "-R S": MIDlet 0; a value of
//                no piece or of more than two '_'-separated pieces is an
//                error (empty pieces count)
//   other keys   nothing: the program waits for the application manager
//
// Numbers are read as the C runtime's _wtol does: leading blanks, a sign,
// then decimal digits up to the first other unit; no digits give 0, values
// beyond 32 bits are clamped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ce/core/windows_types.h"

enum class VmStartKind { None, Error, Start };

struct VmStartRequest {
  VmStartKind kind = VmStartKind::None;
  int32_t suite = 0;
  int32_t midlet = 0;
  bool tck = false;
};

VmStartRequest VmParseStartCommand(const WCHAR* line);

// _wtol of the C runtime over `count` units (see the head comment).
int32_t VmTextToLong(const char16_t* text, size_t count);
