// What a command line of Vostel_AMS asks for.
//
// Only the first (key, value) pair of the line counts (see
// port/host/cmdline.h for the pairs):
//   no pair                          show the list
//   "-I" with a value "<path>"       install from the JAD at path
//   "-I" with any other value        show the list
//   "-R" with a value                run the first MIDlet of suite value
//   any other key (Sentrel's "-N")   show the list
// Keys are case-sensitive.
#pragma once

#include <cstdint>
#include <string>

#include "ce/core/windows_types.h"

enum AmsCommandKind : uint32_t {
  kAmsCommandShowList = 2,
  kAmsCommandInstall = 3,
  kAmsCommandRun = 4,
};

struct AmsCommand {
  uint32_t kind = kAmsCommandShowList;
  // The JAD path for an install, the suite number's text for a run.
  std::u16string argument;
};

AmsCommand AmsClassifyCommandLine(const WCHAR* line);

// The MIDlet identifier a run's argument names: the number read as decimal
// (an optional sign, then the digits up to the first other character,
// wrapping modulo 2^32; no digits read as 0), its low 16 bits the suite id
// and MIDlet index 0.
uint32_t AmsRunMidletId(const std::u16string& argument);
