// cmake_regex: patterns in CMake's regular-expression syntax, matched the
// way CMake's `if(... MATCHES ...)` and `string(REGEX MATCH ...)` match them,
// for the command-test runner (cmdtest.cpp), whose patterns are written in
// CMakeLists files.
//
// The syntax: "^" and "$" match only at the text's start and end (anywhere
// in a pattern); "." matches any character, a newline too; "[...]" and
// "[^...]" are sets, where a leading "]" or "-" is literal, "a-z" is a range
// (a range may continue from the end of the previous one, "a-c-e"), and a
// backslash is literal; "\c" is the character c, whatever c is; "*", "+",
// "?" follow an atom; "|" separates alternatives; "(" ")" group, nine groups
// at most. Everything else, braces included, is literal.
//
// Matching backtracks: the leftmost start wins, and at that start the first
// alternative (the longest repetition) that lets the rest match, as CMake's
// engine does, not the longest match overall. A pattern is refused where
// CMake refuses it: "*" or "+" on an operand that can match nothing, a
// repetition of a repetition, an operator with no operand, an unclosed
// group or set, a reversed range, a trailing backslash, ten groups.
//
// Invariant: every repeated operand consumes at least one character, so a
// match always ends. Recursion depth grows with the length of a pattern and
// with the repetitions of grouped operands (a repeated single character is
// walked in a loop); past kMaxDepth nested steps a search gives up with an
// error instead of exhausting the stack.
#ifndef VS_TOOLS_CMDTEST_CMAKE_REGEX_H
#define VS_TOOLS_CMDTEST_CMAKE_REGEX_H

#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cmdtest {

class CmakeRegex {
 public:
  struct Match {
    size_t begin;
    size_t end;
  };

  // The compiled pattern, or nothing with *error saying why CMake would
  // refuse it.
  static std::optional<CmakeRegex> compile(std::string_view pattern, std::string* error);

  // The leftmost match in text, as CMake finds it; nothing when there is
  // none, or when the search nests too deep (then *error says so).
  std::optional<Match> find(std::string_view text, std::string* error) const;

  static constexpr int kMaxDepth = 30000;

 private:
  enum class Op { kSet, kBegin, kEnd, kGroup, kStar, kPlus, kOptional };
  struct Node {
    Op op;
    std::bitset<256> set;                    // kSet: the characters it matches
    std::vector<std::vector<int>> branches;  // kGroup: alternatives, each a sequence of nodes
    int operand = -1;                        // kStar, kPlus, kOptional
  };
  class Parser;
  class Matcher;

  std::vector<Node> nodes_;
  int root_ = -1;
};

}  // namespace cmdtest

#endif  // VS_TOOLS_CMDTEST_CMAKE_REGEX_H
