// Any bytes as "\Temp\Parameter.txt", the command line another program
// left: read as UTF-16 units (a trailing odd byte dropped), tokenized and
// taken as the VM program's start request, and written back, which keeps
// the units before the first U+0000.
#include <string>
#include <vector>

#include "ce/testing/devroot.h"
#include "port/host/cmdline.h"
#include "port/host/param_file.h"
#include "port/host/vm_cmdline.h"
#include "storage/tests/fuzz_device.h"
#include "tests/support/fuzz_main.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void body(const uint8_t* data, size_t size) {
  static const std::string path = vsStorageFuzz_root().host("Temp/Parameter.txt");
  vsStorageFuzz_put(path, data, size);
  std::u16string text;
  check(ReadParameterFile(&text) == 1);
  check(text.size() == size / 2);
  for (size_t i = 0; i < text.size(); ++i)
    check(text[i] == static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8));

  std::vector<CmdLineArg> args;
  ParseCommandLine(text.c_str(), &args);
  const std::u16string line = text.substr(0, text.find(u'\0'));
  size_t units = 0;
  for (const CmdLineArg& a : args) {
    check(!a.key.empty() && a.key[0] == u'-');
    units += a.key.size() + a.value.size();
  }
  check(units <= line.size());
  const VmStartRequest r = VmParseStartCommand(text.c_str());
  check(r.kind == VmStartKind::Start || (r.suite == 0 && r.midlet == 0 && !r.tck));

  check(WriteParameterFile(text) == 1);
  std::u16string back;
  check(ReadParameterFile(&back) == 1 && back == line);
}

}  // namespace

VS_FUZZ_TARGET(body)
