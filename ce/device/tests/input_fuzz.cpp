// fuzz_cedevice_input: `cedevice key` SPECs and `cedevice pointer`
// arguments. Every accepted input prints back exactly as given, and a
// SPEC's messages follow its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ce/device/keymap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  KeySpec spec;
  if (vsCeKeys_parse(text, &spec)) {
    if (vsCeKeys_format(spec) != text)
      abort();
    const std::vector<KeyEvent> events = vsCeKeys_events(spec);
    if (events.empty() || events.size() > 101)
      abort();
  }
  std::vector<std::string> words;
  for (size_t at = 0; at <= text.size();) {
    const size_t blank = text.find(' ', at);
    words.push_back(text.substr(at, blank == std::string::npos ? std::string::npos : blank - at));
    if (blank == std::string::npos)
      break;
    at = blank + 1;
  }
  PointerSpec pointer;
  if (vsCeKeys_parsePointer(words, &pointer) && vsCeKeys_formatPointer(pointer) != text)
    abort();
  return 0;
}
