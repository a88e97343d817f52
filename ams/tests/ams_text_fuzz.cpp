// Arbitrary UTF-16 through the command line's classification and the
// format filling. The first byte picks the format's arguments (bit 0-1
// their count, bits 2-4 each one's kind); the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ams/ams_command.h"
#include "ams/ams_strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t shape = data[0];
  std::u16string text;
  for (size_t i = 1; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));

  const std::u16string line = text.substr(0, text.find(u'\0'));
  const AmsCommand command = AmsClassifyCommandLine(line.c_str());
  if (command.kind == kAmsCommandShowList && !command.argument.empty()) __builtin_trap();
  if (command.kind == kAmsCommandInstall && command.argument.size() + 2 > line.size()) __builtin_trap();
  if (command.kind != kAmsCommandShowList && command.kind != kAmsCommandInstall &&
      command.kind != kAmsCommandRun)
    __builtin_trap();
  if (AmsRunMidletId(command.argument) > 0xFFFF) __builtin_trap();

  // The texts are a unit the format cannot hold (it is checked below), so
  // their copies in the result can be counted.
  const std::u16string marker(3, u'\xFFFF');
  const AmsFormatArg text0(marker), number0(-2147483647 - 1), text1(marker), number1(7), text2(marker),
      number2(0);
  const AmsFormatArg* choices[3][2] = {{&text0, &number0}, {&text1, &number1}, {&text2, &number2}};
  const size_t count = shape & 3u;
  const AmsFormatArg& a = *choices[0][(shape >> 2) & 1u];
  const AmsFormatArg& b = *choices[1][(shape >> 3) & 1u];
  const AmsFormatArg& c = *choices[2][(shape >> 4) & 1u];
  std::u16string format = text;
  for (char16_t& unit : format)
    if (unit == u'\xFFFF') unit = u'?';
  std::u16string out;
  switch (count) {
    case 0:
      out = AmsFormat(format, {});
      break;
    case 1:
      out = AmsFormat(format, {a});
      break;
    case 2:
      out = AmsFormat(format, {a, b});
      break;
    default:
      out = AmsFormat(format, {a, b, c});
      break;
  }
  const AmsFormatArg* given[3] = {&a, &b, &c};
  size_t texts = 0;
  for (size_t i = 0; i < count; ++i) texts += given[i]->isText ? 1 : 0;
  if (out.size() > format.size() + texts * marker.size() + 11 * count) __builtin_trap();
  size_t filled = 0;
  for (size_t at = out.find(marker); at != std::u16string::npos; at = out.find(marker, at + marker.size()))
    ++filled;
  if (filled > texts) __builtin_trap();
  return 0;
}
