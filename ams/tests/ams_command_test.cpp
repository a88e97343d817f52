// What each command line asks for, and the MIDlet a run names.
#include "ams/ams_command.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Cuts each UTF-16 unit down to a char; used only to label failures, and every case line here is
// ASCII.
std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

struct ClassifyCase {
  const char16_t* line;
  uint32_t kind;
  std::u16string argument;
};

// The cases show these rules. -I needs its path in angle brackets. Flags are case sensitive. An
// unknown leading flag such as -Q gives the list. A leading plain word is skipped. -R keeps its
// text as it stands, even 70000. A second pair is ignored.
TEST(AmsCommandLine, OnlyTheFirstPairCounts) {
  const ClassifyCase cases[] = {
      {u"", kAmsCommandShowList, u""},
      {nullptr, kAmsCommandShowList, u""},
      {u"-I <\\My Documents\\a b.jad>", kAmsCommandInstall, u"\\My Documents\\a b.jad"},
      {u"-I a.jad", kAmsCommandShowList, u""},
      {u"-I <abc", kAmsCommandShowList, u""},
      {u"-I", kAmsCommandShowList, u""},
      {u"-i <x>", kAmsCommandShowList, u""},
      {u"-R 3", kAmsCommandRun, u"3"},
      {u"-R", kAmsCommandRun, u""},
      {u"-R 70000", kAmsCommandRun, u"70000"},
      {u"-N 5", kAmsCommandShowList, u""},
      {u"-Q -R 1", kAmsCommandShowList, u""},
      {u"x -R 1", kAmsCommandRun, u"1"},
      {u"-r 1", kAmsCommandShowList, u""},
      {u"-R 2 -I <a.jad>", kAmsCommandRun, u"2"},
  };
  for (const ClassifyCase& c : cases) {
    const std::string name = c.line != nullptr ? narrow(c.line) : "(null)";
    const AmsCommand command = AmsClassifyCommandLine(c.line);
    EXPECT_EQ(command.kind, c.kind) << name;
    EXPECT_EQ(command.argument, c.argument) << name;
  }
}

// The text is read as an integer: a sign is allowed and trailing junk is ignored. Only the low 16
// bits are kept. 70000 is 0x11170, so it gives 0x1170 = 4464. -1 gives 0xFFFF. 4294967297 is 2^32
// + 1, so it gives 1. An out-of-range text gives 65535.
TEST(AmsCommandLine, ARunNamesTheLowSixteenBitsOfItsNumber) {
  const struct {
    const char16_t* argument;
    uint32_t id;
  } cases[] = {
      {u"3", 3},
      {u"", 0},
      {u"70000", 4464},
      {u"65535", 65535},
      {u"65536", 0},
      {u"12abc", 12},
      {u"abc", 0},
      {u"-1", 0xFFFF},
      {u"+7", 7},
      {u"4294967297", 1},
      {u"99999999999999999999", 65535},
  };
  for (const auto& c : cases) EXPECT_EQ(AmsRunMidletId(c.argument), c.id) << narrow(c.argument);
}

}  // namespace
