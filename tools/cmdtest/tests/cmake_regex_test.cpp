// Tests of cmake_regex: one table of patterns, texts and the match CMake
// finds, chosen where CMake's syntax parts from POSIX and ECMAScript
// patterns (braces, escapes, sets, anchors, newlines, the first alternative
// winning). The table is checked against the matcher and against cmake
// itself, so a case written wrong, or a CMake that matches otherwise, names
// the case.
#include "tools/cmdtest/cmake_regex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr int kNone = -1;     // the pattern matches nowhere in the text
constexpr int kRefused = -2;  // CMake refuses the pattern

struct Case {
  const char* name;
  const char* pattern;
  const char* text;
  int begin;  // where the match begins, or kNone, kRefused
  int end;
};

const Case kCases[] = {
    {"braces are literal", "a{2}", "aa a{2}", 3, 7},
    {"an interval is literal", "x{1,3}", "xx x{1,3}", 3, 9},
    {"an escaped dot is a dot", "a\\.b", "axb a.b", 4, 7},
    {"an escaped backslash", "\\\\", "a\\b", 1, 2},
    {"an escaped letter is the letter", "\\d\\w", "1 dw", 2, 4},
    {"an escaped n is n", "\\n", "a\nn", 2, 3},
    {"a leading ] is in the set", "[]a]+", "x]a]y", 1, 4},
    {"a leading ] after ^ is out of the set", "[^]a]+", "]]bc]", 2, 4},
    {"a backslash in a set is literal", "[\\n]+", "xn\\n", 1, 4},
    {"a range continues from the previous", "[a-c-e]+", "-dbe-", 1, 4},
    {"a trailing - is literal", "[a-]+", "x-a-", 1, 4},
    {"dot matches a newline", "a.b", "a\nb", 0, 3},
    {"a negated set matches a newline", "[^a]", "a\n", 1, 2},
    {"^ matches only at the text's start", "^b", "a\nb", kNone, 0},
    {"$ matches only at the text's end", "b$", "ab\n", kNone, 0},
    {"^ inside a pattern anchors", "a^b", "a^b", kNone, 0},
    {"an escaped ^ is literal", "a\\^b", "a^b", 0, 3},
    {"alternation with anchors", "^x|b$", "xab", 0, 1},
    {"alternation with anchors, the second", "^a|b$", "xab", 2, 3},
    {"the first alternative wins", "a|ab", "ab", 0, 1},
    {"repetition takes the most", "a.*b", "aXbYb", 0, 5},
    {"an optional takes its operand", "ab?", "abb", 0, 2},
    {"a repeated group", "(ab)+c", "xababc", 1, 6},
    {"a repeated group backtracks", "(a|ab)*c", "abac", 0, 4},
    {"a semicolon is literal", "Ljava/lang/String;", "(Ljava/lang/String;)V", 1, 19},
    {"an empty match at the start", "x*", "abc", 0, 0},
    {"an empty text", "^$", "", 0, 0},
    {"bytes above 127", "\xc3\xa9+", "caf\xc3\xa9", 3, 5},
    {"nine groups", "(((((((((a)))))))))", "ba", 1, 2},
    {"ten groups", "((((((((((a))))))))))", "a", kRefused, 0},
    {"a star of what may be empty", "(a*)*", "a", kRefused, 0},
    {"a plus of an anchor", "^+", "a", kRefused, 0},
    {"a repeated repetition", "a**", "a", kRefused, 0},
    {"a star with no operand", "a|*b", "a", kRefused, 0},
    {"an unclosed group", "(ab", "ab", kRefused, 0},
    {"a group never opened", "ab)", "ab", kRefused, 0},
    {"an unclosed set", "[]", "]", kRefused, 0},
    {"a reversed range", "[b-a]", "a", kRefused, 0},
    {"a trailing backslash", "ab\\", "ab", kRefused, 0},
};

TEST(CmakeRegex, MatchesAsTheTableSays) {
  for (const Case& c : kCases) {
    std::string error;
    std::optional<cmdtest::CmakeRegex> regex = cmdtest::CmakeRegex::compile(c.pattern, &error);
    if (c.begin == kRefused) {
      EXPECT_FALSE(regex) << c.name;
      EXPECT_FALSE(error.empty()) << c.name;
      continue;
    }
    if (!regex) {
      ADD_FAILURE() << c.name << ": " << error;
      continue;
    }
    std::optional<cmdtest::CmakeRegex::Match> match = regex->find(c.text, &error);
    EXPECT_EQ("", error) << c.name;
    if (c.begin == kNone) {
      EXPECT_FALSE(match) << c.name << ": matched at " << match->begin;
      continue;
    }
    if (!match) {
      ADD_FAILURE() << c.name << ": no match";
      continue;
    }
    EXPECT_EQ(c.begin, static_cast<int>(match->begin)) << c.name;
    EXPECT_EQ(c.end, static_cast<int>(match->end)) << c.name;
  }
}

// A repeated group recurses per repetition: a long run matches, a longer
// one ends with an error instead of exhausting the stack.
TEST(CmakeRegex, DeepRepetitionsEndClearly) {
  std::string error;
  std::optional<cmdtest::CmakeRegex> regex = cmdtest::CmakeRegex::compile("(ab)+c", &error);
  ASSERT_TRUE(regex);
  std::string text;
  for (int i = 0; i < cmdtest::CmakeRegex::kMaxDepth / 4; ++i) text += "ab";
  std::optional<cmdtest::CmakeRegex::Match> match = regex->find(text + "c", &error);
  ASSERT_TRUE(match) << error;
  EXPECT_EQ(text.size() + 1, match->end);
  text += text;
  EXPECT_FALSE(regex->find(text + "c", &error));
  EXPECT_NE(std::string::npos, error.find("nests deeper than")) << error;
}

// A bracket argument holds any text of the table as it is; CMake drops
// one newline right after its opening.
std::string bracket(const std::string& text) { return "[==[\n" + text + "]==]"; }

int runCmake(const std::string& script, std::string* output) {
  std::string command = std::string("\"") + VS_CMAKE_COMMAND + "\" -P " + script + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output->append(buffer, n);
  return pclose(pipe);
}

TEST(CmakeRegex, CmakeMatchesAsTheTableSays) {
  std::string script = "cmake_minimum_required(VERSION 3.20)\n";
  for (const Case& c : kCases) {
    if (c.begin == kRefused) {
      std::string file = std::string("cmake_regex_refused_") + std::to_string(&c - kCases) + ".cmake";
      std::ofstream(file) << "if(\"\" MATCHES " << bracket(c.pattern) << ")\nendif()\n";
      std::string output;
      EXPECT_NE(0, runCmake(file, &output)) << c.name << ": cmake compiles " << c.pattern;
      continue;
    }
    std::string expected =
        c.begin == kNone ? "none" : "match [" + std::string(c.text + c.begin, c.text + c.end) + "]";
    script += "set(text " + bracket(c.text) + ")\nset(found none)\nif(\"${text}\" MATCHES " +
              bracket(c.pattern) +
              ")\n  set(found \"match [${CMAKE_MATCH_0}]\")\nendif()\nif(NOT found STREQUAL " +
              bracket(expected) + ")\n  message(\"" + c.name + ": cmake finds ${found}\")\nendif()\n";
  }
  std::ofstream("cmake_regex_cases.cmake") << script;
  std::string output;
  EXPECT_EQ(0, runCmake("cmake_regex_cases.cmake", &output)) << output;
  EXPECT_EQ("", output);
}

}  // namespace
