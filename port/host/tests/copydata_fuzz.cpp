// WM_COPYDATA payloads from another process through the VM window's text
// taking, its command-line stack and the resume question's formatting.
// The first byte picks dwData (0-3) and how many pushes precede the pops.
#include <cstddef>
#include <cstdint>
#include <string>

#include "port/host/cmdline.h"
#include "port/host/resume_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uintptr_t dwData = data[0] & 3;
  const uint32_t pushes = (data[0] >> 2) % 16;
  std::u16string text;
  if (!VmCopyDataText(dwData, static_cast<uint32_t>(size - 1), data + 1, &text)) return 0;
  CmdLineStack stack;
  for (uint32_t i = 0; i < pushes; ++i) stack.Push(text);
  for (uint32_t i = 0; i <= pushes; ++i) {
    std::u16string popped;
    stack.Pop(&popped);
    const std::u16string question = VmFormatResumeText(popped, u"Suite %s %n");
    if (question.size() > popped.size() + 11) __builtin_trap();
  }
  return 0;
}
