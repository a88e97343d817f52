// The compatibility-test JAD rewrite (see tck_jad_rewrite.h).
#include "port/host/tck_jad_rewrite.h"

#include <vector>

namespace {

constexpr char kServerKey[] = "microVostel-TckServer";

}  // namespace

std::string TckRewriteJad(const std::string& jad, const std::string& server) {
  // An empty server returns the input before any parsing.
  if (server.empty()) return jad;
  struct Line {
    std::string name;
    std::string value;
    bool pair;
  };
  std::vector<Line> lines;
  bool found = false;
  for (size_t begin = 0; begin < jad.size();) {
    size_t end = jad.find('\n', begin);
    const size_t next = end == std::string::npos ? jad.size() : end + 1;
    if (end == std::string::npos) end = jad.size();
    // For "a: 1\r\nb", the first line is "a: 1" and the last, which has no LF, is "b".
    if (end > begin && jad[end - 1] == '\r') --end;
    const std::string text = jad.substr(begin, end - begin);
    begin = next;
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
      lines.push_back({text, "", false});
      continue;
    }
    Line line{text.substr(0, colon), text.substr(colon + 1), true};
    // Only leading spaces are dropped, not tabs: "  x" becomes "x".
    line.value.erase(0, line.value.find_first_not_of(' '));
    // Blanks between the name and ':' do not make another name.
    if (line.name.substr(0, line.name.find_last_not_of(" \t") + 1) == kServerKey) {
      line.value = server;
      found = true;
    }
    lines.push_back(line);
  }
  // Without the key the input comes back byte for byte, so its line ends are kept.
  if (!found) return jad;
  std::string out;
  for (const Line& line : lines)
    out += line.pair ? line.name + ": " + line.value + "\r\n" : line.name + "\r\n";
  return out;
}
