// Command lines of the host programs: the tokenizer that yields (key, value)
// pairs and the small stack of command lines received by WM_COPYDATA.
//
// Tokens are separated by blanks (' '); a token that begins with '<' runs to
// the next '>' (both kept) or, without one, to the end of the line. A token
// that begins with '-' is a key; the token after it is its value unless it
// is a key too. Other tokens that follow no key are skipped.
//
// CmdLineStack holds at most kCmdLineStackSize texts: a push onto a full
// stack is refused (one trace line), a pop of an empty one gives "".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ce/core/windows_types.h"

struct CmdLineArg {
  std::u16string key;
  std::u16string value;
};

// Splits `line` (NUL-terminated; null is an empty line) into pairs.
void ParseCommandLine(const WCHAR* line, std::vector<CmdLineArg>* out);

inline constexpr uint32_t kCmdLineStackSize = 10;

class CmdLineStack {
 public:
  // False (nothing stored) when the stack is full.
  bool Push(const std::u16string& text);
  // The text pushed last, or "" when the stack is empty.
  void Pop(std::u16string* text);
  // Empties the stack.
  void Clear();
  uint32_t count() const { return count_; }

 private:
  std::u16string entries_[kCmdLineStackSize];
  uint32_t count_ = 0;
};
