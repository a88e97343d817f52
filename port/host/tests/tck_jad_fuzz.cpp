// Arbitrary JAD bytes through the compatibility-test rewrite: no crash; a
// text left as it was, or one whose every line ends with CR LF and that
// names the new host once per line that held the key.
#include <cstddef>
#include <cstdint>
#include <string>

#include "port/host/tck_jad_rewrite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string jad(reinterpret_cast<const char*>(data), size);
  const std::string server = "http://127.0.0.1:8/";
  const std::string out = TckRewriteJad(jad, server);
  if (TckRewriteJad(jad, "") != jad) __builtin_trap();
  if (out == jad) return 0;
  if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) __builtin_trap();
  if (out.find("microVostel-TckServer") == std::string::npos ||
      out.find(": " + server + "\r\n") == std::string::npos)
    __builtin_trap();
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i] == '\n' && (i == 0 || out[i - 1] != '\r')) __builtin_trap();
  // Written again, the text stays as it is.
  if (TckRewriteJad(out, server) != out) __builtin_trap();
  return 0;
}
