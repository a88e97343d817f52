// Classifying a command line of Vostel_AMS (see ams_command.h).
#include "ams/ams_command.h"

#include <vector>

#include "port/host/cmdline.h"

AmsCommand AmsClassifyCommandLine(const WCHAR* line) {
  std::vector<CmdLineArg> pairs;
  ParseCommandLine(line, &pairs);
  AmsCommand command;
  if (pairs.empty()) return command;
  const CmdLineArg& first = pairs.front();
  if (first.key == u"-I") {
    const std::u16string& value = first.value;
    // The value must be wrapped in '<' and '>', which are stripped. "<\a.jad>" gives "\a.jad", and
    // "<>" gives an install with an empty path. A lone "<" stays a list request.
    if (value.size() >= 2 && value.front() == u'<' && value.back() == u'>') {
      command.kind = kAmsCommandInstall;
      command.argument = value.substr(1, value.size() - 2);
    }
  } else if (first.key == u"-R") {
    command.kind = kAmsCommandRun;
    command.argument = first.value;
  }
  return command;
}

uint32_t AmsRunMidletId(const std::u16string& argument) {
  size_t i = 0;
  bool negative = false;
  if (i < argument.size() && (argument[i] == u'-' || argument[i] == u'+')) negative = argument[i++] == u'-';
  uint32_t value = 0;
  for (; i < argument.size() && argument[i] >= u'0' && argument[i] <= u'9'; ++i)
    value = value * 10u + static_cast<uint32_t>(argument[i] - u'0');
  // Negation is done in unsigned arithmetic: "-1" reads 1 and becomes 0xFFFFFFFF, then masks to
  // 0xFFFF.
  if (negative) value = 0u - value;
  // Only the low 16 bits survive, so "70000" gives 70000 & 0xFFFF = 4464.
  return value & 0xFFFFu;
}
