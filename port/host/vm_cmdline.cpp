// The VM program's command line (see vm_cmdline.h).
#include "port/host/vm_cmdline.h"

#include <string>
#include <vector>

#include "port/host/cmdline.h"

namespace {

// Splits on every '_' and keeps empty pieces: "" gives one empty piece, "5_" gives "5" and "", and
// "1_2_3" gives three.
std::vector<std::u16string> pieces(const std::u16string& value) {
  std::vector<std::u16string> out;
  size_t at = 0;
  for (;;) {
    const size_t end = value.find(u'_', at);
    out.push_back(value.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at));
    if (end == std::u16string::npos) break;
    at = end + 1;
  }
  return out;
}

int32_t number(const std::u16string& text) { return VmTextToLong(text.data(), text.size()); }

}  // namespace

// The running value is clamped at 0x80000000 as digits arrive, so the int64 never overflows.
// Negated, the clamp is exactly INT32_MIN, so "-99999999999" gives INT32_MIN, while a positive
// 2147483648 or more ends at INT32_MAX.
int32_t VmTextToLong(const char16_t* text, size_t count) {
  size_t i = 0;
  while (i < count && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < count && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < count && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > INT64_C(0x80000000)) value = INT64_C(0x80000000);
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

VmStartRequest VmParseStartCommand(const WCHAR* line) {
  std::vector<CmdLineArg> args;
  ParseCommandLine(line, &args);
  VmStartRequest r;
  if (args.empty() || args[0].key.empty()) return r;
  const CmdLineArg& a = args[0];
  if (a.key == u"-TCK") {
    if (a.value.empty()) return r;
    r.kind = VmStartKind::Start;
    r.suite = number(a.value);
    r.tck = true;
    return r;
  }
  if (a.key != u"-R") return r;
  // The empty-value test below is needed because pieces("") returns one empty piece, which the
  // size test alone would accept.
  const std::vector<std::u16string> p = pieces(a.value);
  // An empty value is "none": it holds no piece.
  if (a.value.empty() || p.size() > 2) {
    r.kind = VmStartKind::Error;
    return r;
  }
  r.kind = VmStartKind::Start;
  r.suite = number(p[0]);
  // "-R 5" gives MIDlet 0, and so does "-R 5_", since an empty piece reads as 0.
  r.midlet = p.size() == 2 ? number(p[1]) : 0;
  return r;
}
