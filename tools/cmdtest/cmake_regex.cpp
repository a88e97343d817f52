// cmake_regex: the parser and the backtracking matcher of CMake's pattern
// syntax (see cmake_regex.h for the syntax and the rules of a match).
//
// The parser is recursive descent over the grammar
//   pattern := branch ("|" branch)*     branch := piece*
//   piece   := atom ("*" | "+" | "?")?  atom   := "(" pattern ")" | set | "^" | "$" | char
// and records for each part whether it always consumes a character, which
// is what "*" and "+" require of their operand. A node refers to others by
// their index in the node table.
//
// The matcher works with continuations: matching a node is given what must
// match after it, so an alternative or a repetition count that lets the
// rest fail is retried with the next one.
#include "tools/cmdtest/cmake_regex.h"

namespace cmdtest {

namespace {

// What the parser knows of a part of the pattern.
constexpr int kHasWidth = 1;  // it consumes at least one character

unsigned char byteAt(std::string_view text, size_t at) { return static_cast<unsigned char>(text[at]); }

bool isRepetition(char c) { return c == '*' || c == '+' || c == '?'; }

// What remains to match: the nodes of a sequence from index on, or (loop >=
// 0) more repetitions of node loop; then next. Null: nothing, the match is
// complete.
struct Rest {
  const std::vector<int>* sequence;
  size_t index;
  int loop;
  const Rest* next;
};

}  // namespace

class CmakeRegex::Parser {
 public:
  Parser(std::string_view pattern, std::vector<Node>* nodes) : pattern_(pattern), nodes_(nodes) {}

  // The root node, or -1 with error() set.
  int parse() {
    int flags = 0;
    return alternatives(false, &flags);
  }
  const std::string& error() const { return error_; }

 private:
  int fail(const char* why) {
    error_ = why;
    return -1;
  }
  bool atEnd() const { return at_ == pattern_.size(); }
  int add(Node node) {
    nodes_->push_back(std::move(node));
    return static_cast<int>(nodes_->size()) - 1;
  }

  int alternatives(bool grouped, int* flags) {
    if (grouped) {
      if (groups_ == kMaxGroups) return fail("too many ()");
      ++groups_;
    }
    Node group{Op::kGroup, {}, {}, -1};
    *flags = kHasWidth;
    while (true) {
      std::vector<int> sequence;
      int branchFlags = 0;
      while (!atEnd() && pattern_[at_] != '|' && pattern_[at_] != ')') {
        int pieceFlags = 0;
        int node = piece(&pieceFlags);
        if (node < 0) return -1;
        branchFlags |= pieceFlags;
        sequence.push_back(node);
      }
      if (!(branchFlags & kHasWidth)) *flags = 0;
      group.branches.push_back(std::move(sequence));
      if (atEnd() || pattern_[at_] != '|') break;
      ++at_;
    }
    if (grouped) {
      if (atEnd()) return fail("unmatched ()");
      ++at_;  // the ")"
    } else if (!atEnd()) {
      return fail("unmatched ()");  // a ")" with no "("
    }
    return add(std::move(group));
  }

  int piece(int* flags) {
    int operandFlags = 0;
    int operand = atom(&operandFlags);
    if (operand < 0) return -1;
    if (atEnd() || !isRepetition(pattern_[at_])) {
      *flags = operandFlags;
      return operand;
    }
    char op = pattern_[at_++];
    if (!(operandFlags & kHasWidth) && op != '?') return fail("*+ operand could be empty");
    if (!atEnd() && isRepetition(pattern_[at_])) return fail("nested *?+");
    *flags = op == '+' ? kHasWidth : 0;
    return add(Node{op == '*' ? Op::kStar : op == '+' ? Op::kPlus : Op::kOptional, {}, {}, operand});
  }

  int atom(int* flags) {
    char c = pattern_[at_++];
    *flags = kHasWidth;
    std::bitset<256> set;
    switch (c) {
      case '^':
        *flags = 0;
        return add(Node{Op::kBegin, {}, {}, -1});
      case '$':
        *flags = 0;
        return add(Node{Op::kEnd, {}, {}, -1});
      case '(':
        return alternatives(true, flags);
      case '[':
        return bracket();
      case '*':
      case '+':
      case '?':
        return fail("?+* follows nothing");
      case '.':
        set.set();
        break;
      case '\\':
        if (atEnd()) return fail("trailing \\");
        set.set(byteAt(pattern_, at_++));
        break;
      default:
        set.set(static_cast<unsigned char>(c));
        break;
    }
    set.reset(0);
    return add(Node{Op::kSet, set, {}, -1});
  }

  // After the "[": the set up to its "]".
  int bracket() {
    bool negated = !atEnd() && pattern_[at_] == '^';
    if (negated) ++at_;
    std::bitset<256> set;
    if (!atEnd() && (pattern_[at_] == ']' || pattern_[at_] == '-')) set.set(byteAt(pattern_, at_++));
    while (!atEnd() && pattern_[at_] != ']') {
      if (pattern_[at_] != '-') {
        set.set(byteAt(pattern_, at_++));
        continue;
      }
      ++at_;
      if (atEnd() || pattern_[at_] == ']') {
        set.set('-');
        continue;
      }
      // The range runs from the character written before the "-", which
      // is already in the set.
      int from = byteAt(pattern_, at_ - 2) + 1;
      int to = byteAt(pattern_, at_);
      if (from > to + 1) return fail("invalid [] range");
      for (; from <= to; ++from) set.set(from);
      ++at_;
    }
    if (atEnd()) return fail("unmatched []");
    ++at_;
    if (negated) set.flip();
    set.reset(0);
    return add(Node{Op::kSet, set, {}, -1});
  }

  static constexpr int kMaxGroups = 10;  // counting the whole pattern as one

  std::string_view pattern_;
  std::vector<Node>* nodes_;
  size_t at_ = 0;
  int groups_ = 1;
  std::string error_;
};

class CmakeRegex::Matcher {
 public:
  Matcher(const CmakeRegex& regex, std::string_view text) : nodes_(regex.nodes_), text_(text) {}

  // Whether node matches at pos and the rest (k) after it; end() is where
  // the whole match ended.
  bool node(int index, size_t pos, const Rest* k);
  size_t end() const { return end_; }
  bool tooDeep() const { return tooDeep_; }

 private:
  bool step(const Node& n, size_t pos, const Rest* k);
  bool proceed(size_t pos, const Rest* k);
  bool repeat(int operand, size_t pos, size_t least, const Rest* k);

  const std::vector<Node>& nodes_;
  std::string_view text_;
  size_t end_ = 0;
  int depth_ = 0;
  bool tooDeep_ = false;
};

bool CmakeRegex::Matcher::proceed(size_t pos, const Rest* k) {
  if (k == nullptr) {
    end_ = pos;
    return true;
  }
  if (k->loop >= 0) return repeat(k->loop, pos, 0, k->next);
  if (k->index == k->sequence->size()) return proceed(pos, k->next);
  Rest after{k->sequence, k->index + 1, -1, k->next};
  return node((*k->sequence)[k->index], pos, &after);
}

// As many repetitions of operand as let the rest match, at least `least`.
bool CmakeRegex::Matcher::repeat(int operand, size_t pos, size_t least, const Rest* k) {
  const Node& repeated = nodes_[operand];
  if (repeated.op == Op::kSet) {
    size_t count = 0;
    while (pos + count < text_.size() && repeated.set[byteAt(text_, pos + count)]) ++count;
    for (size_t taken = count + 1; taken-- > least;) {
      if (proceed(pos + taken, k)) return true;
    }
    return false;
  }
  Rest again{nullptr, 0, operand, k};
  if (node(operand, pos, &again)) return true;
  return least == 0 && proceed(pos, k);
}

bool CmakeRegex::Matcher::node(int index, size_t pos, const Rest* k) {
  if (tooDeep_ || depth_ == kMaxDepth) {
    tooDeep_ = true;
    return false;
  }
  ++depth_;
  bool matched = step(nodes_[index], pos, k);
  --depth_;
  return matched;
}

bool CmakeRegex::Matcher::step(const Node& n, size_t pos, const Rest* k) {
  switch (n.op) {
    case Op::kSet:
      return pos < text_.size() && n.set[byteAt(text_, pos)] && proceed(pos + 1, k);
    case Op::kBegin:
      return pos == 0 && proceed(pos, k);
    case Op::kEnd:
      return pos == text_.size() && proceed(pos, k);
    case Op::kGroup:
      for (const std::vector<int>& branch : n.branches) {
        Rest rest{&branch, 0, -1, k};
        if (proceed(pos, &rest)) return true;
      }
      return false;
    case Op::kStar:
      return repeat(n.operand, pos, 0, k);
    case Op::kPlus:
      return repeat(n.operand, pos, 1, k);
    case Op::kOptional:
      return node(n.operand, pos, k) || proceed(pos, k);
  }
  return false;
}

std::optional<CmakeRegex> CmakeRegex::compile(std::string_view pattern, std::string* error) {
  CmakeRegex regex;
  Parser parser(pattern, &regex.nodes_);
  regex.root_ = parser.parse();
  if (regex.root_ < 0) {
    *error = parser.error();
    return std::nullopt;
  }
  return regex;
}

std::optional<CmakeRegex::Match> CmakeRegex::find(std::string_view text, std::string* error) const {
  Matcher matcher(*this, text);
  for (size_t start = 0; start <= text.size(); ++start) {
    bool matched = matcher.node(root_, start, nullptr);
    if (matcher.tooDeep()) break;
    if (matched) return Match{start, matcher.end()};
  }
  if (matcher.tooDeep()) *error = "the match nests deeper than " + std::to_string(kMaxDepth) + " steps";
  return std::nullopt;
}

}  // namespace cmdtest
