// The native text editor (see text_editor.h).
//
// Layout: the text is laid out from index 0 on a grid of `columns` cells a
// line (at least one); a line feed ends its line, and a position whose line
// is full goes to the start of the next one, so every index 0..length (the
// end included) has one cell. The first visible index always starts a
// line; a key that moves the cursor off the visible lines scrolls the view
// just far enough to show it. Each key redraws the area from the first
// visible index: black cells, white characters (or "*"), and the cursor
// as a white cell with its character in black.
#include "toolkit/text_editor.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "port/device.h"
#include "port/jk_video.h"
#include "port/kjava_gfx/jk_gfx_font.h"
#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "port/kjava_gfx/jk_gfx_video.h"
#include "port/lcdui_device.h"
#include "toolkit/joe_defs.h"
#include "toolkit/service_table.h"
#include "toolkit/string.h"
#include "toolkit/text_box.h"
#include "vm/services/memory/trace_log.h"

namespace {

// Multi-tap: a row of nine places per keypad key 0..11; 0 is an empty
// place, the ninth the key's own character.
constexpr int32_t kTapKeys = 12;
constexpr int32_t kTapPlaces = 9;
constexpr uint16_t kTapTable[kTapKeys][kTapPlaces] = {
    {',', ';', '\'', '"', '?', '!', '&', 0, '0'}, {'@', '.', '/', ':', '~', '-', '_', 0, '1'},
    {'A', 'B', 'C', 'a', 'b', 'c', 0, 0, '2'},    {'D', 'E', 'F', 'd', 'e', 'f', 0, 0, '3'},
    {'G', 'H', 'I', 'g', 'h', 'i', 0, 0, '4'},    {'J', 'K', 'L', 'j', 'k', 'l', 0, 0, '5'},
    {'M', 'N', 'O', 'm', 'n', 'o', 0, 0, '6'},    {'P', 'Q', 'R', 'S', 'p', 'q', 'r', 's', '7'},
    {'T', 'U', 'V', 't', 'u', 'v', 0, 0, '8'},    {'W', 'X', 'Y', 'Z', 'w', 'x', 'y', 'z', '9'},
    {'(', ')', '+', '%', ' ', 0, 0, 0, '*'},      {0, 0, 0, 0, 0, 0, 0, 0, '#'},
};
constexpr int32_t emptyPlaces(int32_t key) {
  int32_t n = 0;
  for (int32_t p = 0; p < kTapPlaces - 1; ++p) n += kTapTable[key][p] == 0 ? 1 : 0;
  return n;
}
// Empty places only trail a row, and every ninth place is filled.
constexpr bool tableIsPacked() {
  for (int32_t k = 0; k < kTapKeys; ++k) {
    if (kTapTable[k][kTapPlaces - 1] == 0) return false;
    for (int32_t p = 0; p + 1 < kTapPlaces - 1; ++p) {
      if (kTapTable[k][p] == 0 && kTapTable[k][p + 1] != 0) return false;
    }
  }
  return true;
}
static_assert(tableIsPacked());
static_assert(emptyPlaces(0) == 1 && emptyPlaces(1) == 1 && emptyPlaces(2) == 2 && emptyPlaces(7) == 0 &&
              emptyPlaces(9) == 0 && emptyPlaces(10) == 3 && emptyPlaces(11) == 8);
static_assert(kJoeKeyStar == 10 && kJoeKeyPound == 11 && kTapKeys == kJoeKeyPound + 1);

constexpr uint16_t kOkLabel[] = {'O', 'K'};
constexpr uint16_t kModeLabel[][1] = {{'A'}, {'1'}};
constexpr int32_t kOkSoftkey = 1, kModeSoftkey = 2;
constexpr int32_t kClearKey = kJoeKeySoft3;
constexpr uint32_t kInk = 0xFFFFFFFF;
constexpr uint32_t kPaper = 0xFF000000;
constexpr uint16_t kMask = '*';
constexpr uint16_t kLineFeed = '\n';
// The arrow mask the soft-key bar shows.
constexpr int32_t kArrowUp = 1, kArrowDown = 2, kArrowRight = 4, kArrowLeft = 8;

struct EditorState {
  int32_t open;
  int32_t active;
  int32_t lastKey;
  int32_t tap;
  int32_t cursor;
  int32_t length;
  int32_t firstVisible;
  int32_t maxSize;
  int32_t cell;
  int32_t lineHeight;
  int32_t screenWidth;
  int32_t screenHeight;
  int32_t area[4];
  int32_t context;  // a graphics context as a VM word
  int32_t mode;
  int32_t discard;  // the close under way writes nothing back
  int32_t staticWord;
  TextEditorOpenRequest request;
  uint16_t buffer[kJoeTextEditorLimit + 1];
};
VS_VMBSS(EditorState) gEditor;

JkGraphicsContext* context() {
  return vsWord_toPointer<JkGraphicsContext>(static_cast<VmWord>(gEditor.context));
}
const JkFont* font() { return JkGraphicsGetFont(context()); }

// Cells of every index 0..length on the wrapped layout.
struct Layout {
  int32_t row[kJoeTextEditorLimit + 1];
  int32_t column[kJoeTextEditorLimit + 1];
  int32_t lastRow;
};
void layOut(Layout* out) {
  const int32_t columns = std::max(1, gEditor.area[2] / gEditor.cell);
  int32_t row = 0, column = 0;
  for (int32_t i = 0; i <= gEditor.length; ++i) {
    if (column == columns) {
      ++row;
      column = 0;
    }
    out->row[i] = row;
    out->column[i] = column;
    if (i < gEditor.length && gEditor.buffer[i] == kLineFeed) {
      ++row;
      column = 0;
    } else {
      ++column;
    }
  }
  out->lastRow = out->row[gEditor.length];
}
int32_t lineStart(const Layout& l, int32_t row) {
  return static_cast<int32_t>(std::lower_bound(l.row, l.row + gEditor.length + 1, row) - l.row);
}
int32_t lineEnd(const Layout& l, int32_t row) {
  return static_cast<int32_t>(std::upper_bound(l.row, l.row + gEditor.length + 1, row) - l.row) - 1;
}
int32_t visibleRows() { return std::max(1, gEditor.area[3] / gEditor.lineHeight); }
// The same column on the row, or the row's end; -1 when the row begins
// past the last place the maximum allows.
int32_t sameColumnOn(const Layout& l, int32_t row) {
  const int32_t start = lineStart(l, row);
  if (start > std::max(0, gEditor.maxSize - 1)) return -1;
  const int32_t target = std::min(start + l.column[gEditor.cursor], lineEnd(l, row));
  return std::max(start, std::min(target, gEditor.maxSize - 1));
}

void scrollToCursor(const Layout& l) {
  const int32_t row = l.row[gEditor.cursor];
  const int32_t first = l.row[gEditor.firstVisible];
  if (row < first) {
    gEditor.firstVisible = lineStart(l, row);
  } else if (row >= first + visibleRows()) {
    gEditor.firstVisible = lineStart(l, row - visibleRows() + 1);
  }
}

void fill(uint32_t argb, int32_t x, int32_t y, int32_t width, int32_t height) {
  const int32_t rect[4] = {x, y, width, height};
  JkGraphicsSetColor(context(), argb);
  JkGraphicsFillRect(context(), rect);
}
// One character in its cell; a character wider than the cell is clipped
// to it, so the next cell's fill cannot cut it and it cannot spill over.
void drawChar(uint16_t ch, uint32_t argb, int32_t x, int32_t y) {
  JkGraphicsContext* g = context();
  JkGraphicsSetColor(g, argb);
  const bool wide = JkFontGetCharsWidth(font(), &ch, 1) > gEditor.cell;
  if (wide) {
    const int32_t cell[4] = {
        std::max(x, gEditor.area[0]), y,
        std::min(x + gEditor.cell, gEditor.area[0] + gEditor.area[2]) - std::max(x, gEditor.area[0]),
        gEditor.lineHeight};
    JkGraphicsSetClip(g, cell);
  }
  JkGraphicsDrawChars(g, &ch, 1, x, y);
  if (wide) JkGraphicsSetClip(g, gEditor.area);
}
uint16_t shown(int32_t index) { return gEditor.request.password != 0 ? kMask : gEditor.buffer[index]; }

void redraw(const Layout& l) {
  const int32_t* a = gEditor.area;
  fill(kPaper, a[0], a[1], a[2], a[3]);
  const int32_t first = l.row[gEditor.firstVisible];
  for (int32_t i = gEditor.firstVisible; i < gEditor.length; ++i) {
    const int32_t y = a[1] + (l.row[i] - first) * gEditor.lineHeight;
    if (y >= a[1] + a[3]) break;
    if (gEditor.buffer[i] != kLineFeed) drawChar(shown(i), kInk, a[0] + l.column[i] * gEditor.cell, y);
  }
  const int32_t c = gEditor.cursor;
  const int32_t x = a[0] + l.column[c] * gEditor.cell;
  const int32_t y = a[1] + (l.row[c] - first) * gEditor.lineHeight;
  fill(kInk, x, y, gEditor.cell, gEditor.lineHeight);
  if (c < gEditor.length && gEditor.buffer[c] != kLineFeed) drawChar(shown(c), kPaper, x, y);
}

int32_t arrowMask(const Layout& l) {
  int32_t mask = 0;
  if (gEditor.cursor > 0) mask |= kArrowLeft;
  if (gEditor.length > gEditor.cursor) mask |= kArrowRight;
  if (l.row[gEditor.cursor] > 0) mask |= kArrowUp;
  if (l.row[gEditor.cursor] < l.lastRow && sameColumnOn(l, l.row[gEditor.cursor] + 1) >= 0)
    mask |= kArrowDown;
  return mask;
}

void showModeLabel() {
  JkSoftkeySetLabel(kModeLabel[gEditor.mode == kJoeEditorModeNumeric ? 1 : 0], 1, kModeSoftkey);
}

// Lays the text out, keeps the cursor in view, redraws and posts the
// arrows.
void refresh() {
  Layout l;
  layOut(&l);
  scrollToCursor(l);
  redraw(l);
  JkSoftkeyPostOp4(arrowMask(l));
}

bool numericConstraint() {
  return gEditor.request.constraint == kJoeConstraintNumeric ||
         gEditor.request.constraint == kJoeConstraintDecimal;
}

// A keypad key: true when the text changed.
bool keypad(int32_t key) {
  const int32_t previous = gEditor.lastKey;
  bool insert = key != previous;
  if (insert) {
    gEditor.lastKey = key;
    gEditor.tap = 0;
  } else {
    gEditor.tap = (gEditor.tap + 1) % kTapPlaces;
  }
  const bool own = key == kJoeKeyStar || key == kJoeKeyPound;
  uint16_t ch;
  if (numericConstraint() ||
      (gEditor.request.constraint != kJoeConstraintPhone && gEditor.mode == kJoeEditorModeNumeric)) {
    if (own) return false;
    ch = kTapTable[key][kTapPlaces - 1];
    insert = true;
  } else if (gEditor.request.constraint == kJoeConstraintPhone) {
    ch = kTapTable[key][kTapPlaces - 1];
    insert = true;
  } else {
    while (kTapTable[key][gEditor.tap] == 0) gEditor.tap = (gEditor.tap + 1) % kTapPlaces;
    ch = kTapTable[key][gEditor.tap];
  }
  if (!insert && gEditor.cursor < gEditor.length) {
    gEditor.buffer[gEditor.cursor] = ch;
    return true;
  }
  if (gEditor.length + 1 > gEditor.maxSize) {
    gEditor.lastKey = kJoeEditorNoKey;
    gEditor.tap = 0;
    return false;
  }
  // The composed character under the cursor is accepted: the new one goes
  // after it.
  if (gEditor.cursor < gEditor.length && previous >= kJoeKey0 && previous <= kJoeKeyPound) ++gEditor.cursor;
  uint16_t* at = gEditor.buffer + gEditor.cursor;
  std::memmove(at + 1, at, static_cast<size_t>(gEditor.length - gEditor.cursor) * 2);
  *at = ch;
  ++gEditor.length;
  gEditor.buffer[gEditor.length] = 0;
  return true;
}

// An arrow: true when the cursor or the view moved.
bool arrow(int32_t key) {
  gEditor.lastKey = kJoeEditorNoKey;
  gEditor.tap = 0;
  Layout l;
  layOut(&l);
  const int32_t row = l.row[gEditor.cursor];
  int32_t target = gEditor.cursor;
  if (key == kJoeKeyLeft) {
    target = std::max(0, gEditor.cursor - 1);
  } else if (key == kJoeKeyRight) {
    if (gEditor.cursor < gEditor.maxSize - 1) target = std::min(gEditor.cursor + 1, gEditor.length);
  } else if (key == kJoeKeyUp) {
    if (row > 0) target = sameColumnOn(l, row - 1);
  } else if (row < l.lastRow) {
    const int32_t below = sameColumnOn(l, row + 1);
    if (below >= 0) target = below;
  }
  const bool moved = target != gEditor.cursor;
  gEditor.cursor = target;
  return moved;
}

bool clear() {
  if (gEditor.length == 0) return false;
  if (gEditor.cursor >= gEditor.length) gEditor.cursor = gEditor.length - 1;
  uint16_t* at = gEditor.buffer + gEditor.cursor;
  std::memmove(at, at + 1, static_cast<size_t>(gEditor.length - gEditor.cursor - 1) * 2);
  --gEditor.length;
  gEditor.buffer[gEditor.length] = 0;
  gEditor.lastKey = kJoeEditorNoKey;
  gEditor.tap = 0;
  return true;
}

bool switchMode() {
  if (numericConstraint()) return false;
  gEditor.mode = gEditor.mode == kJoeEditorModeAlpha ? kJoeEditorModeNumeric : kJoeEditorModeAlpha;
  showModeLabel();
  JkSoftkeyPaint();
  return false;
}

void close() {
  JkGraphicsDestroyContext(context());
  gEditor.context = 0;
  gEditor.open = 0;
  gEditor.active = kJoeNoHandle;
}

// Locks a string's characters for the request: their address and length.
void lockInto(int32_t string, uint32_t* chars, int32_t* length) {
  *chars = 0;
  *length = 0;
  if (string == kJoeNoHandle) return;
  *chars = vsWord_fromPointer(joeString_lockChars(string));
  *length = joeString_length(string);
}
void unlockFrom(int32_t string) {
  if (string != kJoeNoHandle) joeString_unlockChars(string);
}

}  // namespace

int32_t JgurInit(int32_t, const char* const*) {
  vsTraceLog_trace("JgurInit\n");
  gEditor.open = 0;
  gEditor.active = kJoeNoHandle;
  return 0;
}

void JoeTextEditor_begin(int32_t component) {
  if (joeComponent_getKind(component) != kJoeKindTextBox) joePlatform_error(1);
  // One editor at a time: an edit still open elsewhere ends first, as
  // with "OK" (or without a trace when that box cannot leave the active
  // state).
  if (gEditor.open != 0) {
    const int32_t other = gEditor.active;
    JoeTextEditor_finish(other);
    JoeTextEditor_abandon(other);
  }
  for (int32_t slot = kJoeMsgTextContent; slot <= kJoeMsgTextTitle; ++slot) {
    joeTextBox_setHandler(slot, &JoeTextEditor_componentHandler);
  }
  joeTextBox_setHandler(kJoeMsgPaint, &JoeTextEditor_componentHandler);
  joeTextBox_setActiveKeyHandler(&JoeTextEditor_keyListener);
  TextEditorOpenRequest request = {};
  const int32_t content = joeText_getContent(component);
  const int32_t inputMode = joeText_getInputModeText(component);
  const int32_t title = joeText_getTitle(component);
  lockInto(content, &request.text, &request.length);
  lockInto(inputMode, &request.inputModeText, &request.inputModeLength);
  lockInto(title, &request.title, &request.titleLength);
  request.maxSize = joeText_getMaxSize(component);
  request.constraint = joeText_getConstraint(component);
  request.lineBreak = joeText_getLineBreak(component);
  request.password = joeText_getPassword(component);
  request.sensitive = joeText_getSensitive(component);
  request.predictive = joeText_getPredictive(component);
  request.capitalMode = joeText_getCapitalMode(component);
  int32_t margins[4];
  joeComponent_getMargins(component, margins);
  request.area[0] = joeComponent_getX(component) + margins[1];
  request.area[1] = joeComponent_getY(component) + margins[0];
  request.area[2] = std::max(0, joeComponent_getWidth(component) - margins[1] - margins[2]);
  request.area[3] = std::max(0, joeComponent_getHeight(component) - margins[0] - margins[3]);
  request.font = joeComponent_getFont(component);
  request.staticWord = vsWord_fromPointer(&gEditor.staticWord);
  gEditor.active = component;
  JoeTextEditor_open(&request);
  unlockFrom(title);
  unlockFrom(inputMode);
  unlockFrom(content);
}

void JoeTextEditor_open(const TextEditorOpenRequest* request) {
  gEditor.request = *request;
  int32_t info[kJkVideoPropertyWords];
  JkVideoGetScreenInfo(info);
  JkGraphicsContext* g = JkGraphicsCreateContext(info[0]);
  if (g == kJkNoGraphicsContext) {
    // Without a context nothing can be shown: the box stays active and
    // takes its keys as though no editor had opened.
    gEditor.active = kJoeNoHandle;
    return;
  }
  gEditor.screenWidth = JkOffScreenGetWidth(info[0]);
  gEditor.screenHeight = JkOffScreenGetHeight(info[0]);
  gEditor.context = static_cast<int32_t>(vsWord_fromPointer(g));
  gEditor.open = 1;
  gEditor.area[0] = request->area[0];
  gEditor.area[1] = request->area[1];
  gEditor.area[2] = std::max(1, request->area[2]);
  gEditor.area[3] = std::max(1, request->area[3]);
  JkGraphicsSetClip(g, gEditor.area);
  int32_t cell = 1;
  for (const auto& row : kTapTable) {
    for (const uint16_t ch : row) {
      if (ch != 0) cell = std::max(cell, JkFontGetCharsWidth(font(), &ch, 1));
    }
  }
  gEditor.cell = cell;
  gEditor.lineHeight = std::max(1, JkFontGetHeight(font()));
  gEditor.maxSize =
      request->maxSize < 0 ? kJoeTextEditorLimit : std::min(request->maxSize, kJoeTextEditorLimit);
  gEditor.length = std::clamp(request->length, 0, gEditor.maxSize);
  if (gEditor.length > 0) {
    std::memcpy(gEditor.buffer, vsWord_toPointer<const uint16_t>(request->text),
                static_cast<size_t>(gEditor.length) * 2);
  }
  gEditor.buffer[gEditor.length] = 0;
  gEditor.cursor = 0;
  gEditor.tap = 0;
  gEditor.firstVisible = 0;
  gEditor.lastKey = kJoeEditorNoKey;
  gEditor.discard = 0;
  gEditor.mode = numericConstraint() ? kJoeEditorModeNumeric : kJoeEditorModeAlpha;
  JkVideoLock();
  JkSoftkeyResetLabels();
  JkSoftkeySetLabel(kOkLabel, static_cast<int32_t>(std::size(kOkLabel)), kOkSoftkey);
  showModeLabel();
  refresh();
  JkVideoUnlock(1);
  JkSoftkeyPaint();
}

int32_t JoeTextEditor_keyListener(const JoeKeyRecord* key) {
  // Another box (one that is not editable, or whose editor has not opened
  // yet) keeps its own key handling: the editor's context is gone.
  if (gEditor.open == 0 || key->component != gEditor.active) return joeTextBox_activeKey(key);
  // The select click of the open editor is left alone: passed on it would
  // come straight back here.
  if (key->type == kJoeKeyReleased || key->type == kJoeKeyRepeated) JoeTextEditor_handleKey(key);
  return 0;
}

int32_t JoeTextEditor_handleKey(const JoeKeyRecord* key) {
  const int32_t code = key->code;
  if (code == kJoeKeySoft1) {
    JoeTextEditor_finish(key->component);
    return 0;
  }
  JkVideoLock();
  bool changed = false;
  if (code >= kJoeKey0 && code <= kJoeKeyPound) {
    changed = keypad(code);
  } else if (code >= kJoeKeyLeft && code <= kJoeKeyDown) {
    changed = arrow(code);
  } else if (code == kJoeKeySoft2) {
    changed = switchMode();
  } else if (code == kClearKey) {
    changed = clear();
  }
  if (changed) refresh();
  JkVideoUnlock(1);
  return 0;
}

int32_t JoeTextEditor_componentHandler(const JoeMessage* message) {
  const int32_t h = message->component;
  if (gEditor.open != 0 && h == gEditor.active && message->code != kJoeMsgPaint) {
    // A new content from the MIDlet stands; any other change takes the
    // user's text first.
    gEditor.discard = message->code == kJoeMsgTextContent ? 1 : 0;
    JoeTextEditor_finish(h);
    gEditor.discard = 0;
  }
  return joeTextBox_defaultHandler(message);
}

void JoeTextEditor_finish(int32_t component) {
  const JoeKeyRecord select = {component, kJoeKeyClicked, kJoeKeySelect, 0};
  joeTextBox_activeKey(&select);
}

void JoeTextEditor_end(int32_t component) {
  if (gEditor.open == 0 || component != gEditor.active) return;
  const bool discard = gEditor.discard != 0;
  close();
  if (discard) return;
  const int32_t maximum = joeText_getMaxSize(component);
  const int32_t limit = maximum < 0 ? kJoeTextEditorLimit : maximum;
  joeText_storeContent(component, gEditor.buffer, std::min(gEditor.length, limit));
  const int32_t content = joeText_getContent(component);
  const JoeMessage changed = {component, kJoeMsgTextContent, {content, 0, 0, 0}};
  joeTextBox_defaultHandler(&changed);
  joeEvent_postFull(&joeEvent_emptyHandler, 0, component, kJoeEventValueChanged, content, 0, 0, 0);
}

void JoeTextEditor_abandon(int32_t component) {
  if (gEditor.open != 0 && component == gEditor.active) close();
}

int32_t JoeTextEditor_maxSize() { return kJoeTextEditorLimit; }

int32_t JoeTextEditor_acceptChar(int32_t, int32_t, int32_t) { return 1; }

int32_t JoeTextEditor_activeComponent() { return gEditor.open != 0 ? gEditor.active : kJoeNoHandle; }

void JoeTextEditor_getView(JoeTextEditorView* out) {
  out->buffer = gEditor.buffer;
  out->length = gEditor.length;
  out->cursor = gEditor.cursor;
  out->mode = gEditor.mode;
  out->firstVisible = gEditor.firstVisible;
  out->cell = gEditor.cell;
  out->lineHeight = gEditor.lineHeight;
  std::memcpy(out->area, gEditor.area, sizeof out->area);
}
