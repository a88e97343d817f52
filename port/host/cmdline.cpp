// The command-line tokenizer and stack (see cmdline.h).
#include "port/host/cmdline.h"

#include "port/support/tracefile.h"

namespace {

// Splits the line into blank-separated tokens; runs of blanks yield no empty tokens, so "-k  <a b>
// x" gives "-k", "<a b>" and "x".
std::vector<std::u16string> tokens(const std::u16string& line) {
  std::vector<std::u16string> out;
  size_t at = 0;
  for (;;) {
    while (at < line.size() && line[at] == u' ') ++at;
    if (at >= line.size()) break;
    size_t end;
    // An angle-bracket token may hold blanks; without a closing '>' it takes the rest of the line
    // after one trace line.
    if (line[at] == u'<') {
      end = line.find(u'>', at);
      if (end == std::u16string::npos) {
        TraceStringA("No matched Angle Bracket specified in commandline\n");
        end = line.size();
      } else {
        ++end;
      }
    } else {
      end = line.find(u' ', at);
      if (end == std::u16string::npos) end = line.size();
    }
    out.push_back(line.substr(at, end - at));
    at = end;
  }
  return out;
}

bool isKey(const std::u16string& token) { return !token.empty() && token[0] == u'-'; }

}  // namespace

// Pairs each key with the token after it unless that is a key: "-a -b v w" gives (-a, ""), (-b,
// v), and w is skipped since it follows a value.
void ParseCommandLine(const WCHAR* line, std::vector<CmdLineArg>* out) {
  out->clear();
  const std::vector<std::u16string> t = tokens(line != nullptr ? std::u16string(line) : std::u16string());
  size_t i = 0;
  while (i < t.size()) {
    if (!isKey(t[i])) {
      ++i;
      continue;
    }
    if (i + 1 < t.size() && !isKey(t[i + 1])) {
      out->push_back({t[i], t[i + 1]});
      i += 2;
    } else {
      out->push_back({t[i], u""});
      ++i;
    }
  }
}

bool CmdLineStack::Push(const std::u16string& text) {
  if (count_ >= kCmdLineStackSize) {
    TraceStringA("CmdLineStack::Push(): the stack is full, the line is dropped\n");
    return false;
  }
  entries_[count_++] = text;
  return true;
}

// The vacated slot is cleared so the stack no longer holds the popped text's storage.
void CmdLineStack::Pop(std::u16string* text) {
  if (count_ == 0) {
    text->clear();
    return;
  }
  *text = entries_[--count_];
  entries_[count_].clear();
}

void CmdLineStack::Clear() {
  while (count_ > 0) entries_[--count_].clear();
}
