// The native text editor over a text box: key scripts and their buffers,
// the soft keys, writing back, the ways it closes, and what it draws.
#include "toolkit/text_editor.h"

#include <sstream>
#include <string>

#include "toolkit/service.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/text_box.h"

namespace text_editor_test {

using toolkit_test::PostedEvent;

const uint16_t* units(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }
int32_t len(const char16_t* s) { return static_cast<int32_t>(std::char_traits<char16_t>::length(s)); }
std::string narrow(const uint16_t* s, int32_t n) { return std::string(s, s + n); }

constexpr uint32_t kWhite = 0xF8F8F8;  // as the screen keeps 0xFFFFFFFF
constexpr uint32_t kBlack = 0x000000;

// A box's text area starts 4 pixels in from its left and top edges; the
// box is 7 pixels wider and higher than the area.
constexpr int32_t kBoxX = 10, kBoxY = 20, kInsetLeft = 4, kInsetTop = 4, kBorders = 7;

// Script tokens: digits, "*", "#", L U R D (arrows), S (select), OK, M
// (mode), C (clear).
int32_t codeOf(const std::string& token) {
  if (token.size() == 1 && token[0] >= '0' && token[0] <= '9') return token[0] - '0';
  if (token == "*") return kJoeKeyStar;
  if (token == "#") return kJoeKeyPound;
  if (token == "L") return kJoeKeyLeft;
  if (token == "U") return kJoeKeyUp;
  if (token == "R") return kJoeKeyRight;
  if (token == "D") return kJoeKeyDown;
  if (token == "S") return kJoeKeySelect;
  if (token == "OK") return kJoeKeySoft1;
  if (token == "M") return kJoeKeySoft2;
  if (token == "C") return kJoeKeySoft3;
  ADD_FAILURE() << "unknown key " << token;
  return -1;
}

class TextEditorTest : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    // The cell and line of the editor's font, from a first open.
    const int32_t probe = open(u"", 10, 2);
    view_ = view();
    joeTextBox_destroy(probe);
    boxes_.clear();
    takeEvents();
  }
  void TearDown() override {
    for (const int32_t h : boxes_) joeTextBox_destroy(h);
    ToolkitFixture::TearDown();
  }
  // A box of columns x rows cells at (10, 20) with the text, activated and
  // its deferred call run: the editor is open on it.
  int32_t open(const char16_t* text, int32_t columns, int32_t rows, int32_t constraint = kJoeConstraintAny,
               int32_t maxSize = -1, int32_t password = 0) {
    const int32_t b = joeTextBox_create(0);
    boxes_.push_back(b);
    joeComponent_setLocation(b, kBoxX, kBoxY);
    joeComponent_setSize(b, columns * cell() + kBorders, rows * line() + kBorders);
    if (maxSize != -1) joeText_setMaxSize(b, maxSize);
    EXPECT_EQ(joeText_setContent(b, units(text), len(text)), 0);
    joeText_setConstraint(b, constraint);
    joeText_setPassword(b, password);
    takeEvents();
    joeComponent_setState(b, kJoeStateActive);
    for (const PostedEvent& e : takeEvents()) {
      if (e.code == kJoeEventCall) runDeferred(e);
    }
    EXPECT_EQ(JoeTextEditor_activeComponent(), b);
    return b;
  }
  void destroy(int32_t b) {
    std::erase(boxes_, b);
    joeTextBox_destroy(b);
  }
  static JoeTextEditorView view() {
    JoeTextEditorView v;
    JoeTextEditor_getView(&v);
    return v;
  }
  int32_t cell() const { return view_.cell == 0 ? 12 : view_.cell; }
  int32_t line() const { return view_.lineHeight == 0 ? 16 : view_.lineHeight; }
  static void play(int32_t b, const std::string& script) {
    std::istringstream in(script);
    for (std::string token; in >> token;) click(b, codeOf(token));
  }
  static std::string text(int32_t b) {
    const int32_t s = joeText_getContent(b);
    if (s == kJoeNoHandle) return "<none>";
    const std::string out = narrow(joeString_lockChars(s), joeString_length(s));
    joeString_unlockChars(s);
    return out;
  }
  static std::vector<int32_t> codes(const std::vector<PostedEvent>& events) {
    std::vector<int32_t> out;
    for (const PostedEvent& e : events) {
      if (e.code != kJoeEventRepaint) out.push_back(e.code);
    }
    return out;
  }
  // The screen's pixels in the rectangle, row by row.
  static std::vector<uint32_t> pixels(int32_t x, int32_t y, int32_t w, int32_t h) {
    std::vector<uint32_t> out;
    for (int32_t row = y; row < y + h; ++row) {
      for (int32_t col = x; col < x + w; ++col) out.push_back(pixel(col, row));
    }
    return out;
  }
  JoeTextEditorView view_ = {};
  std::vector<int32_t> boxes_;
};

struct ScriptCase {
  const char* keys;
  const char16_t* text;
  int32_t constraint;
  int32_t maxSize;
  int32_t columns, rows;
  const char* buffer;
  int32_t cursor, mode, firstVisible;
};

TEST_F(TextEditorTest, KeyScripts) {
  constexpr int32_t A = kJoeEditorModeAlpha, N = kJoeEditorModeNumeric;
  constexpr int32_t any = kJoeConstraintAny;
  const ScriptCase cases[] = {
      {"2 2 2 2", u"", any, -1, 10, 2, "a", 0, A, 0},
      {"2 2 2 2 2 2 2", u"", any, -1, 10, 2, "2", 0, A, 0},
      {"2 2 2 2 2 2 2 2", u"", any, -1, 10, 2, "A", 0, A, 0},
      {"1 1", u"", any, -1, 10, 2, ".", 0, A, 0},
      {"1 2", u"", any, -1, 10, 2, "@A", 1, A, 0},
      {"0 0 0 0 0 0 0 0", u"", any, -1, 10, 2, "0", 0, A, 0},
      {"* * * * * *", u"", any, -1, 10, 2, "*", 0, A, 0},
      {"# #", u"", any, -1, 10, 2, "#", 0, A, 0},
      {"* # M 5", u"", kJoeConstraintNumeric, -1, 10, 2, "5", 0, N, 0},
      {"* # M 5 5", u"", kJoeConstraintDecimal, -1, 10, 2, "55", 1, N, 0},
      {"* # 2", u"", kJoeConstraintPhone, -1, 10, 2, "*#2", 2, A, 0},
      {"M 2 2 * M 2", u"", any, -1, 10, 2, "22A", 2, A, 0},
      {"2 3 4 5 6 7", u"", any, 5, 10, 2, "ADGJM", 4, A, 0},
      {"7 7 7", u"abcd", any, 5, 10, 2, "Rabcd", 0, A, 0},
      {"R 2 2 2 2 3", u"ac", any, -1, 10, 2, "aaDc", 2, A, 0},
      {"C", u"", any, -1, 10, 2, "", 0, A, 0},
      {"R R R C", u"abc", any, -1, 10, 2, "ab", 2, A, 0},
      {"R C", u"abc", any, -1, 10, 2, "ac", 1, A, 0},
      {"R R R R", u"abc", any, 3, 10, 2, "abc", 2, A, 0},
      {"L U", u"abc", any, -1, 10, 2, "abc", 0, A, 0},
      // A line feed ends its line; a full line wraps without one.
      {"D", u"ab\ncd", any, -1, 8, 3, "ab\ncd", 3, A, 0},
      {"R R D", u"ab\ncd", any, -1, 8, 3, "ab\ncd", 5, A, 0},
      {"R R D U", u"ab\ncd", any, -1, 8, 3, "ab\ncd", 2, A, 0},
      {"D", u"abcdefg", any, -1, 4, 3, "abcdefg", 4, A, 0},
      {"R R R R", u"abcdefg", any, -1, 4, 3, "abcdefg", 4, A, 0},
      {"D D", u"abcdefg", any, -1, 4, 3, "abcdefg", 4, A, 0},
      {"R R R D", u"abcdefg", any, -1, 4, 3, "abcdefg", 7, A, 0},
      // Two visible lines: the view follows the cursor down and back.
      {"D D D", u"a\nb\nc\nd", any, -1, 4, 2, "a\nb\nc\nd", 6, A, 4},
      {"D D D U", u"a\nb\nc\nd", any, -1, 4, 2, "a\nb\nc\nd", 4, A, 4},
      {"D D D U U U", u"a\nb\nc\nd", any, -1, 4, 2, "a\nb\nc\nd", 0, A, 0},
      {"R R R R R R R", u"a\nb\nc\nd", any, -1, 4, 2, "a\nb\nc\nd", 7, A, 4},
      {"2 3 4", u"", any, -1, 2, 1, "ADG", 2, A, 2},
  };
  for (const ScriptCase& c : cases) {
    const std::string name = std::string(c.keys) + " on \"" + narrow(units(c.text), len(c.text)) +
                             "\" constraint " + std::to_string(c.constraint) + " max " +
                             std::to_string(c.maxSize);
    SCOPED_TRACE(name);
    const int32_t b = open(c.text, c.columns, c.rows, c.constraint, c.maxSize);
    play(b, c.keys);
    const JoeTextEditorView v = view();
    EXPECT_EQ(narrow(v.buffer, v.length), c.buffer);
    EXPECT_EQ(v.buffer[v.length], 0) << "the buffer is terminated";
    EXPECT_EQ(v.cursor, c.cursor);
    EXPECT_EQ(v.mode, c.mode);
    EXPECT_EQ(v.firstVisible, c.firstVisible);
    destroy(b);
  }
}

TEST_F(TextEditorTest, TheBufferHoldsAtMost512) {
  const std::u16string long513(513, u'x');
  int32_t b = open(long513.c_str(), 10, 2);
  EXPECT_EQ(view().length, 512);
  destroy(b);
  const std::u16string full(512, u'y');
  b = open(full.c_str(), 10, 2);
  play(b, "2 3");
  EXPECT_EQ(view().length, 512) << "maximum -1 counts as 512";
  EXPECT_EQ(view().buffer[0], u'y');
  play(b, "OK");
  EXPECT_EQ(joeString_length(joeText_getContent(b)), 512);
}

TEST_F(TextEditorTest, SoftKeysShowOkTheModeAndTheArrows) {
  const int32_t b = joeTextBox_create(0);
  boxes_.push_back(b);
  joeComponent_setSize(b, 10 * cell() + kBorders, 2 * line() + kBorders);
  joeText_setContent(b, units(u"ab"), 2);
  joeComponent_setState(b, kJoeStateActive);
  startSoftkeyCalls();
  for (const PostedEvent& e : takeEvents()) {
    if (e.code == kJoeEventCall) runDeferred(e);
  }
  play(b, "M R L 7");
  EXPECT_EQ(takeSoftkeyCalls(),
            (std::vector<std::string>{
                "JkSoftkeyResetLabels()", "JkSoftkeySetLabel(OK, 2, 1)", "JkSoftkeySetLabel(A, 1, 2)",
                "JkSoftkeyPostOp4(4)",  // right only
                "JkSoftkeyPaint()", "JkSoftkeySetLabel(1, 1, 2)", "JkSoftkeyPaint()",
                "JkSoftkeyPostOp4(12)",  // left and right
                "JkSoftkeyPostOp4(4)",
                "JkSoftkeyPostOp4(4)",  // on the new "7", "ab" after it
            }));
}

TEST_F(TextEditorTest, OkWritesBackThenEditingEnds) {
  const int32_t b = open(u"ab", 10, 2);
  play(b, "3");
  EXPECT_EQ(text(b), "ab") << "nothing is written back while editing";
  play(b, "OK");
  EXPECT_EQ(text(b), "Dab");
  const std::vector<PostedEvent> events = takeEvents();
  EXPECT_EQ(codes(events), (std::vector<int32_t>{kJoeEventValueChanged, kJoeEventChanged, kJoeEventEditEnded,
                                                 kJoeEventDeactivated}));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].params[0], joeText_getContent(b));
  EXPECT_EQ(events[0].kind, kJoeKindTextBox);
  EXPECT_EQ(joeComponent_getState(b), kJoeStateFocused);
  EXPECT_EQ(JoeTextEditor_activeComponent(), kJoeNoHandle);
  EXPECT_EQ(joeText_isEditorOpen(b), 0);
  // Open again: the written text comes back.
  joeComponent_setState(b, kJoeStateActive);
  for (const PostedEvent& e : takeEvents()) {
    if (e.code == kJoeEventCall) runDeferred(e);
  }
  EXPECT_EQ(narrow(view().buffer, view().length), "Dab");
}

// The component's own way out: with the editor open it ends as "OK" does.
TEST_F(TextEditorTest, EditorClosedEndsTheEditLikeOk) {
  const int32_t b = open(u"ab", 10, 2);
  play(b, "5");
  takeEvents();
  joeText_editorClosed(b);
  EXPECT_EQ(text(b), "Jab");
  EXPECT_EQ(codes(takeEvents()), (std::vector<int32_t>{kJoeEventValueChanged, kJoeEventChanged,
                                                       kJoeEventEditEnded, kJoeEventDeactivated}));
  joeText_editorClosed(b);
  EXPECT_TRUE(takeEvents().empty()) << "nothing is open any more";
  EXPECT_EQ(joeComponent_getState(b), kJoeStateFocused);
}

// One editor at a time: opening on a second box ends the first edit.
TEST_F(TextEditorTest, ASecondBoxEndsTheFirstEdit) {
  const int32_t first = open(u"ab", 10, 2);
  play(first, "6");
  const int32_t second = open(u"xy", 10, 2);
  EXPECT_EQ(text(first), "Mab");
  EXPECT_EQ(joeComponent_getState(first), kJoeStateFocused);
  EXPECT_EQ(joeText_isEditorOpen(first), 0);
  EXPECT_EQ(narrow(view().buffer, view().length), "xy");
  play(second, "OK");
  EXPECT_EQ(text(second), "xy");
}

// The select click reaches the open editor as a clicked record; it is not
// sent back round to the VM, so it cannot come back as another click.
TEST_F(TextEditorTest, SelectWhileEditingIsLeftAlone) {
  const int32_t b = open(u"ab", 10, 2);
  play(b, "S S");
  EXPECT_TRUE(takeEvents().empty());
  EXPECT_EQ(joeComponent_getState(b), kJoeStateActive);
  EXPECT_EQ(JoeTextEditor_activeComponent(), b);
  EXPECT_EQ(narrow(view().buffer, view().length), "ab");
}

// A box that is active without an editor (not editable here) keeps its
// own keys after an edit elsewhere has closed: the editor's context is
// gone, and nothing of it may draw.
TEST_F(TextEditorTest, KeysOfABoxWithoutAnEditorStayItsOwn) {
  const int32_t edited = open(u"ab", 10, 2);
  play(edited, "OK");
  const int32_t other = joeTextBox_create(0);
  boxes_.push_back(other);
  joeComponent_setLocation(other, 0, 100);
  joeComponent_setSize(other, 100, 40);
  joeText_setEditable(other, 0);
  joeComponent_setState(other, kJoeStateActive);
  takeEvents();
  const std::vector<uint32_t> before = pixels(0, 0, 240, 274);
  play(other, "2 R C");
  EXPECT_EQ(pixels(0, 0, 240, 274), before) << "the keys drew on the screen";
  play(other, "S");
  EXPECT_EQ(joeComponent_getState(other), kJoeStateFocused);
  EXPECT_EQ(codes(takeEvents()), (std::vector<int32_t>{kJoeEventEditEnded, kJoeEventDeactivated}));
}

TEST_F(TextEditorTest, AMidletsNewContentWinsOverTheEdit) {
  const int32_t b = open(u"ab", 10, 2);
  play(b, "3");
  takeEvents();
  ASSERT_EQ(joeText_setContent(b, units(u"xyz"), 3), 0);
  EXPECT_EQ(text(b), "xyz");
  EXPECT_EQ(codes(takeEvents()),
            (std::vector<int32_t>{kJoeEventChanged, kJoeEventEditEnded, kJoeEventDeactivated}));
  EXPECT_EQ(JoeTextEditor_activeComponent(), kJoeNoHandle);
  EXPECT_EQ(joeComponent_getState(b), kJoeStateFocused);
}

TEST_F(TextEditorTest, OtherChangesWriteTheEditBackFirst) {
  const int32_t b = open(u"ab", 10, 2);
  play(b, "3");
  takeEvents();
  EXPECT_EQ(joeText_setMaxSize(b, 10), 10);
  EXPECT_EQ(text(b), "Dab");
  EXPECT_EQ(codes(takeEvents()), (std::vector<int32_t>{kJoeEventValueChanged, kJoeEventChanged,
                                                       kJoeEventEditEnded, kJoeEventDeactivated}));
  EXPECT_EQ(joeText_getMaxSize(b), 10);
  // A title changed while editing likewise.
  const int32_t c = open(u"q", 10, 2);
  play(c, "4");
  joeText_setTitle(c, units(u"T"), 1);
  EXPECT_EQ(text(c), "Gq");
}

TEST_F(TextEditorTest, ABoxDestroyedWhileEditedTakesTheEditorWithIt) {
  const int32_t b = open(u"ab", 10, 2);
  play(b, "3");
  takeEvents();
  destroy(b);
  EXPECT_EQ(JoeTextEditor_activeComponent(), kJoeNoHandle);
  EXPECT_TRUE(takeEvents().empty()) << "no write-back, no events";
  // The next box (often on the same handle) is not being edited.
  const int32_t next = joeTextBox_create(0);
  boxes_.push_back(next);
  joeComponent_setSize(next, 100, 40);
  joeText_setEditable(next, 0);
  joeComponent_setState(next, kJoeStateActive);
  const std::vector<uint32_t> before = pixels(0, 0, 240, 274);
  play(next, "2 2");
  EXPECT_EQ(pixels(0, 0, 240, 274), before);
  EXPECT_EQ(text(next), "<none>");
}

// Cells are as wide as the widest keypad character: a "W" keeps its right
// columns when an "i" follows.
TEST_F(TextEditorTest, CellsHoldTheWidestLetter) {
  const int32_t b = open(u"", 10, 2);
  play(b, "9 4 4 4 4 4 4");
  const JoeTextEditorView v = view();
  ASSERT_EQ(narrow(v.buffer, v.length), "Wi");
  const uint16_t w = 'W';
  const int32_t wWidth = JkFontGetCharsWidth(JkFontGetDefault(0), &w, 1);
  EXPECT_GE(v.cell, wWidth);
  // Every column of the W's right half holds both ink and paper.
  for (int32_t col = wWidth / 2; col < wWidth - 1; ++col) {
    bool ink = false, paper = false;
    for (int32_t row = 0; row < v.lineHeight; ++row) {
      const uint32_t p = pixel(v.area[0] + col, v.area[1] + row);
      ink = ink || p == kWhite;
      paper = paper || p == kBlack;
    }
    EXPECT_TRUE(ink && paper) << "column " << col << " of the W";
  }
}

TEST_F(TextEditorTest, AnAreaOfThreeByOneTakesEveryKey) {
  const int32_t b = joeTextBox_create(0);
  boxes_.push_back(b);
  joeComponent_setLocation(b, kBoxX, kBoxY);
  joeComponent_setSize(b, 3 + kBorders, 1 + kBorders);
  joeComponent_setState(b, kJoeStateActive);
  for (const PostedEvent& e : takeEvents()) {
    if (e.code == kJoeEventCall) runDeferred(e);
  }
  ASSERT_EQ(JoeTextEditor_activeComponent(), b);
  play(b, "2 3 R L U D C 4 M 5 * # 0 D D U U L L R R C C C C 1 OK");
  EXPECT_EQ(text(b), "1");
  EXPECT_EQ(joeComponent_getState(b), kJoeStateFocused);
}

// Seeded runs of random keys over areas from one cell up: the buffer stays
// terminated within its maximum, the cursor within the text, and the
// cursor's line stays on the visible lines, which start at a line.
TEST_F(TextEditorTest, RandomKeysKeepCursorAndViewInBounds) {
  struct Area {
    int32_t columns, rows, maxSize;
    const char16_t* text;
  };
  const Area areas[] = {{1, 1, 6, u"a\nb"}, {3, 2, 20, u"ab\n\ncdefgh\n"}, {10, 3, -1, u"x\ny"}};
  const int32_t keys[] = {0,
                          1,
                          2,
                          5,
                          7,
                          9,
                          kJoeKeyStar,
                          kJoeKeyPound,
                          kJoeKeyLeft,
                          kJoeKeyUp,
                          kJoeKeyRight,
                          kJoeKeyDown,
                          kJoeKeyDown,
                          kJoeKeySoft2,
                          kJoeKeySoft3,
                          kJoeKeySelect};
  uint32_t seed = 12345;
  for (const Area& a : areas) {
    SCOPED_TRACE(a.columns);
    const int32_t b = open(a.text, a.columns, a.rows, kJoeConstraintAny, a.maxSize);
    const int32_t maximum = a.maxSize < 0 ? kJoeTextEditorLimit : a.maxSize;
    for (int32_t step = 0; step < 1500; ++step) {
      seed = seed * 1103515245u + 12345u;
      const int32_t code = keys[(seed >> 16) % std::size(keys)];
      click(b, code);
      const JoeTextEditorView v = view();
      ASSERT_LE(v.length, maximum) << "step " << step;
      ASSERT_EQ(v.buffer[v.length], 0) << "step " << step;
      ASSERT_GE(v.cursor, 0) << "step " << step;
      ASSERT_LE(v.cursor, v.length) << "step " << step;
      // Rows of the wrapped layout, worked out here from the buffer.
      const int32_t columns = std::max(1, v.area[2] / v.cell);
      std::vector<int32_t> row(static_cast<size_t>(v.length) + 1);
      for (int32_t i = 0, r = 0, c = 0; i <= v.length; ++i) {
        if (c == columns) {
          ++r;
          c = 0;
        }
        row[static_cast<size_t>(i)] = r;
        const bool lineFeed = i < v.length && v.buffer[i] == u'\n';
        r += lineFeed ? 1 : 0;
        c = lineFeed ? 0 : c + 1;
      }
      const int32_t first = v.firstVisible;
      ASSERT_TRUE(first == 0 || row[static_cast<size_t>(first - 1)] < row[static_cast<size_t>(first)])
          << "step " << step << ": the view starts inside a line";
      const int32_t shownRow = row[static_cast<size_t>(v.cursor)] - row[static_cast<size_t>(first)];
      ASSERT_GE(shownRow, 0) << "step " << step;
      ASSERT_LT(shownRow, std::max(1, v.area[3] / v.lineHeight)) << "step " << step;
    }
    play(b, "OK");
    EXPECT_EQ(static_cast<int32_t>(text(b).size()), view().length);
    destroy(b);
  }
}

// Pictures: each checks the cursor cell by hand.
TEST_F(TextEditorTest, Pictures) {
  struct Picture {
    const char* name;
    const char16_t* text;
    int32_t columns, rows, password;
    const char* keys;
    int32_t cursorColumn, cursorRow;  // on the visible lines
  };
  const Picture pictures[] = {
      {"text_editor-wrapped", u"Hello\nwrapped text here", 10, 4, 0, "D R R R", 3, 1},
      {"text_editor-masked", u"secret", 10, 2, 1, "R R", 2, 0},
      {"text_editor-scrolled", u"one\ntwo\nthree\nfour", 6, 2, 0, "D D D R", 1, 1},
  };
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    const int32_t all[4] = {0, 0, 240, 274};
    joeGraphics_setColor(screenContext(), 0xFFFFFFFF);
    joeDraw_fillRect(screenContext(), all);
    const int32_t b = open(p.text, p.columns, p.rows, kJoeConstraintAny, -1, p.password);
    play(b, p.keys);
    const JoeTextEditorView v = view();
    EXPECT_EQ(v.area[0], kBoxX + kInsetLeft);
    EXPECT_EQ(v.area[1], kBoxY + kInsetTop);
    const int32_t x = v.area[0] + p.cursorColumn * v.cell, y = v.area[1] + p.cursorRow * v.lineHeight;
    EXPECT_PIXEL(x, y, kWhite);
    EXPECT_PIXEL(x + v.cell - 1, y + v.lineHeight - 1, kWhite);
    EXPECT_PIXEL(v.area[0] + v.area[2] - 1, v.area[1] + v.area[3] - 1, kBlack);
    shot(p.name);
    destroy(b);
  }
}

}  // namespace text_editor_test
