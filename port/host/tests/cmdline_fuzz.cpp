// Arbitrary UTF-16 command lines through the tokenizer and the VM
// program's start request ("-R", "-TCK").
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "port/host/cmdline.h"
#include "port/host/vm_cmdline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string line;
  // Bytes become little-endian units; a zero unit ends the line because the parser takes a
  // terminated string.
  for (size_t i = 0; i + 1 < size; i += 2) {
    const char16_t unit = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    if (unit == 0) break;
    line.push_back(unit);
  }
  std::vector<CmdLineArg> args;
  ParseCommandLine(line.c_str(), &args);
  size_t units = 0;
  for (const CmdLineArg& a : args) {
    // Every parsed key must start with '-'.
    if (a.key.empty() || a.key[0] != u'-') __builtin_trap();
    units += a.key.size() + a.value.size();
  }
  // Keys and values together can never hold more units than the line itself.
  if (units > line.size()) __builtin_trap();
  const VmStartRequest r = VmParseStartCommand(line.c_str());
  // Any request other than Start must carry no suite, no midlet and no TCK flag.
  if (r.kind != VmStartKind::Start && (r.suite != 0 || r.midlet != 0 || r.tck)) __builtin_trap();
  return 0;
}
