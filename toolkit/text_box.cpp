// Text boxes (see text_box.h).
#include "toolkit/text_box.h"

#include <cstring>
#include <iterator>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/drawing.h"
#include "toolkit/joe_defs.h"
#include "toolkit/object.h"
#include "toolkit/rect.h"
#include "toolkit/service.h"
#include "toolkit/string.h"
#include "toolkit/text_editor.h"
#include "toolkit/text_layout.h"

namespace {

// One look entry: kind says whether argb is used as written or replaced by the component's
// foreground or background, as resolve does it.
struct StyleEntry {
  uint32_t kind;
  uint32_t argb;
};
// Indexes into one style block: frame outline, text, fill, then three bevel edges; kEntries is the
// count, 6.
enum : int32_t { kFrame, kText, kFill, kOuterEdge, kInnerEdge, kDarkEdge, kEntries };
inline constexpr int32_t kBlocks = 3;
inline constexpr int32_t kLabels = 3;

// The one class record every text box shares, made by joeTextBox_moduleInit and reached through
// gClass; the handler fields hold 32-bit words that joeWord_toFunction turns back into functions.
struct TextBoxClass {
  uint32_t slots[kJoeTextBoxSlots];
  uint32_t keyFilter;
  uint32_t activeKeyHandler;
  uint32_t pointerHandler;
  // Three blocks, picked by state in paint: 1 when focused, 2 when active, 0 otherwise.
  StyleEntry styles[kBlocks][kEntries];
  int32_t inset;
  // Only kLayoutPlain is set here; outside it a password box measures its masked text for the
  // preferred size.
  int32_t layoutMode;
  int32_t viewMode;
  // The soft key kJoeKeySelect + labelIndex takes a viewing box back to focused in
  // joeTextBox_activeKey.
  int32_t labelIndex;
  uint32_t labelText[kLabels];  // UTF-16, as words
  int32_t labelLength[kLabels];
};
// Pins keyFilter straight after the slot array of 4-byte words.
static_assert(offsetof(TextBoxClass, keyFilter) == kJoeTextBoxSlots * 4);
static_assert(sizeof(StyleEntry) == 8 && sizeof(TextBoxClass) % 4 == 0);

// The looks: the plain one, and the focused block of "style_doja".
constexpr StyleEntry kDefaultBlock[kEntries] = {
    {kJoeLookLiteral, 0},          {kJoeLookForeground, 0},      {kJoeLookBackground, 0},
    {kJoeLookLiteral, 0xFF808080}, {kJoeLookLiteral, 0xFF000000}, {kJoeLookLiteral, 0xFFC0C0C0},
};
constexpr uint32_t kFramedColour = 0xFF000000;  // the outer frame of blocks 1 and 2
constexpr uint32_t kDisabledText = 0xFFDFDFDF;
constexpr char kDojaOption[] = "style_doja";
constexpr uint16_t kEndLabel[] = {'E', 'n', 'd'};
constexpr int32_t kViewScrolls = 1;  // a view mode that scrolls read-only boxes
constexpr int32_t kLayoutPlain = 1;
constexpr int32_t kArrowUp = 1, kArrowDown = 2;  // soft-key arrows while viewing

// Null until joeTextBox_moduleInit and again after joeTextBox_moduleFin; cls dereferences it
// unchecked, so every box call needs the module initialised.
VS_VMBSS(VmPtr<TextBoxClass>) gClass;
TextBoxClass& cls() { return *gClass.get(); }

// The tag is the word of joeTextBox_moduleInit's address; create stores it in subclassTag, and the
// field accessors and checks pass it with kJoeTextBytes.
uint32_t boxTag() { return joeWord_fromFunction(&joeTextBox_moduleInit); }

#define FIELD(name) static_cast<int32_t>(offsetof(JoeTextBoxRecord, name))

int32_t boxField(int32_t h, int32_t field) { return joeObject_getInt(h, kJoeTextBytes, boxTag(), field); }
void setBoxField(int32_t h, int32_t field, int32_t value) {
  joeObject_setInt(h, kJoeTextBytes, boxTag(), field, value);
}

int32_t dispatch(const JoeMessage* message) {
  return joeClass_dispatch(cls().slots, kJoeTextBoxSlots, message);
}
// Every box calls the class's functions, so the editor can take them over.
int32_t classKeyFilter(const JoeKeyRecord* key) {
  // The word is read at each call, so a handler set later through joeTextBox_setActiveKeyHandler
  // also reaches boxes made before it.
  return joeWord_toFunction<JoeKeyHandler>(cls().keyFilter)(key);
}
int32_t classActiveKey(const JoeKeyRecord* key) {
  return joeWord_toFunction<JoeKeyHandler>(cls().activeKeyHandler)(key);
}
int32_t classPointer(const JoePointerRecord* pointer) {
  return joeWord_toFunction<JoePointerHandler>(cls().pointerHandler)(pointer);
}
// The pointer handler moduleInit installs: pointer input is answered with 0.
int32_t noPointer(const JoePointerRecord*) { return 0; }

struct Margins {
  int32_t top, left, right, bottom;
};
// The order is top, left, right, bottom; create's margins with inset 1 give top 4, left 4, right
// 3, bottom 3.
Margins marginsOf(int32_t h) {
  int32_t m[4];
  joeComponent_getMargins(h, m);
  return {m[0], m[1], m[2], m[3]};
}

// Minimum size is one 'W' plus the side margins by one font line plus top and bottom: a 10-pixel
// 'W' at inset 1 gives width 10 + 4 + 3 = 17.
void computeMinimum(int32_t h) {
  const Margins m = marginsOf(h);
  const int32_t font = joeComponent_getFont(h);
  const uint16_t w = 'W';
  joeComponent_setMinimumSizeSilent(h, joeFont_getCharsWidth(font, &w, 1) + m.left + m.right,
                                    joeFont_getHeight(font) + m.top + m.bottom);
}
void computePreferred(int32_t h) {
  const Margins m = marginsOf(h);
  const int32_t font = joeComponent_getFont(h);
  const int32_t content = joeText_getContent(h);
  int32_t size[2];
  // moduleInit sets the plain layout, so with that setting a password box is measured by its
  // actual characters.
  if (joeText_getPassword(h) != 0 && cls().layoutMode != kLayoutPlain) {
    joeText_maskedBlockSize(font, content, -1, size);
  } else {
    joeText_blockSize(font, content, -1, size);
  }
  const int32_t width = size[0] + m.left + m.right;
  const int32_t screen = joeScreen_getWidth();
  // The preferred width never drops below the screen's: 100 pixels of text on a 240-wide screen
  // prefer 240.
  joeComponent_setPreferredSizeSilent(h, width > screen ? width : screen, size[1] + m.top + m.bottom);
}

int32_t preferredHeightFor(int32_t h, int32_t width) {
  // Only a narrower offer on a box whose flag is 0 reflows the text at the inner width, clamped at
  // 0; otherwise the stored preferred height stands.
  if (width < joeComponent_getPreferredWidth(h) && joeComponent_getBoxFlag(h) == 0) {
    const Margins m = marginsOf(h);
    const int32_t inner = width - m.left - m.right;
    int32_t size[2];
    joeText_blockSize(joeComponent_getFont(h), joeText_getContent(h), inner > 0 ? inner : 0, size);
    return size[1] + m.top + m.bottom;
  }
  return joeComponent_getPreferredHeight(h);
}

// The text's height when wrapped at the box's current inner width; with visibleHeight it bounds
// scrolling and picks the arrows.
int32_t contentHeight(int32_t h) {
  const Margins m = marginsOf(h);
  int32_t size[2];
  const int32_t inner = joeComponent_getWidth(h) - m.left - m.right;
  joeText_blockSize(joeComponent_getFont(h), joeText_getContent(h), inner > 0 ? inner : 0, size);
  return size[1];
}
int32_t visibleHeight(int32_t h) {
  const Margins m = marginsOf(h);
  return joeComponent_getHeight(h) - m.top - m.bottom;
}

// Alpha 0 means do not draw: 0x000000F8 is skipped although it carries blue.
bool visibleColour(uint32_t argb) { return (argb >> 24) != 0; }

uint32_t resolve(const StyleEntry& entry, int32_t h) {
  if (entry.kind == kJoeLookForeground) return joeComponent_getForeground(h);
  if (entry.kind == kJoeLookBackground) return joeComponent_getBackground(h);
  return entry.argb;
}

void line(int32_t g, uint32_t argb, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!visibleColour(argb)) return;
  joeGraphics_setColor(g, argb);
  joeDraw_line(g, x1, y1, x2, y2);
}

// One "*" per character, a line feed starting a new line, rightwards from
// the left edge or, in pointer input mode, leftwards from the right edge.
void drawMasked(int32_t g, int32_t content, const int32_t area[4], int32_t y) {
  if (content == kJoeNoHandle) return;
  const uint16_t star = '*';
  const int32_t font = joeGraphics_getFont(g);
  int32_t starWidth = joeFont_getCharsWidth(font, &star, 1);
  if (starWidth < 1) starWidth = 1;
  const int32_t lineHeight = joeFont_getHeight(font);
  const bool fromRight = joeComponent_getInputMode() == 1;
  const int32_t length = joeString_length(content);
  const uint16_t* chars = joeString_lockChars(content);
  int32_t column = 0;
  for (int32_t i = 0; i < length; ++i) {
    if (chars[i] == '\n') {
      column = 0;
      y += lineHeight;
      continue;
    }
    // A star wraps only when it would pass the area's width, never at column 0: with stars 6 wide
    // in 20 pixels three fit (18) and the fourth (24) starts a new line, and a star wider than the
    // area still draws one per line.
    if (column > 0 && (column + 1) * starWidth > area[2]) {
      column = 0;
      y += lineHeight;
    }
    const int32_t x = fromRight ? area[0] + area[2] - (column + 1) * starWidth : area[0] + column * starWidth;
    joeDraw_chars(g, &star, 1, x, y);
    ++column;
  }
  joeString_unlockChars(content);
}

// The soft keys of a viewing box, or of an active one in view mode 2.
void paintSoftkeys(int32_t h) {
  // The info word bounds how many soft-key labels are set, at most kLabels.
  const int32_t n = joeScreen_getInfoWord();
  const TextBoxClass& c = cls();
  if (boxField(h, FIELD(viewing)) != 0) {
    const int32_t scroll = boxField(h, FIELD(scroll));
    int32_t arrows = scroll > 0 ? kArrowUp : 0;
    // Content 100 high, 60 visible and scroll 30 leave 70 below the top, more than 60, so both
    // arrows show.
    if (contentHeight(h) - scroll > visibleHeight(h)) arrows |= kArrowDown;
    joeSoftkey_op4(arrows);
    if (n > 0) {
      joeSoftkey_resetLabels();
      for (int32_t i = 0; i < n && i < kLabels; ++i) {
        if (c.labelText[i] != 0 && c.labelLength[i] > 0) {
          joeSoftkey_setLabel(vsWord_toPointer<const uint16_t>(c.labelText[i]), c.labelLength[i], i + 1);
        }
      }
    }
    joeSoftkey_paint();
  } else if (c.viewMode != kViewScrolls && joeComponent_getState(h) == kJoeStateActive &&
             joeComponent_getActivateOnFocus(h) == 0) {
    joeSoftkey_op4(0);
    if (n > 0) joeSoftkey_resetLabels();
    joeSoftkey_paint();
  }
}

void paint(int32_t h, int32_t g) {
  const int32_t x = joeComponent_getX(h), y = joeComponent_getY(h);
  const int32_t width = joeComponent_getWidth(h), height = joeComponent_getHeight(h);
  if (joeComponent_getVisible(h) == 0 || width < 1 || height < 1) return;
  const TextBoxClass& c = cls();
  const int32_t state = joeComponent_getState(h);
  // The block follows the state; disabled then overrides only the text colour, whichever block
  // applies.
  const int32_t block = state == kJoeStateFocused ? 1 : state == kJoeStateActive ? 2 : 0;
  uint32_t colour[kEntries];
  for (int32_t e = 0; e < kEntries; ++e) colour[e] = resolve(c.styles[block][e], h);
  if (state == kJoeStateDisabled) colour[kText] = kDisabledText;
  const uint32_t savedColour = joeGraphics_getColor(g);
  const int32_t inset = c.inset;
  // The outline covers the full bounds only with an inset; block 0's frame is literal 0, alpha 0,
  // so only focused and active boxes get it.
  if (inset > 0 && visibleColour(colour[kFrame])) {
    const int32_t outline[4] = {x, y, width - 1, height - 1};
    joeGraphics_setColor(g, colour[kFrame]);
    joeDraw_rect(g, outline);
  }
  // x1 and y1 are the inclusive inner corner: x 0, width 50, inset 1 give x0 1 and x1 48; light
  // edges run top and left, dark edges bottom and right.
  const int32_t x0 = x + inset, y0 = y + inset;
  const int32_t x1 = x0 + width - 2 * inset - 1, y1 = y0 + height - 2 * inset - 1;
  if (width > 2 * inset + 1) line(g, colour[kOuterEdge], x0, y0, x1 - 1, y0);
  if (height > 2 * inset + 1) line(g, colour[kOuterEdge], x0, y0 + 1, x0, y1 - 1);
  line(g, colour[kDarkEdge], x0, y1, x1, y1);
  line(g, colour[kDarkEdge], x1, y0, x1, y1 - 1);
  if (width >= 2 * inset + 3 && height >= 2 * inset + 3) {
    line(g, colour[kInnerEdge], x0 + 1, y0 + 1, x1 - 1, y0 + 1);
    line(g, colour[kInnerEdge], x0 + 1, y0 + 1, x0 + 1, y1 - 1);
  }
  // The fill starts two pixels in from the inset and keeps one pixel off the dark edge: width 50
  // at inset 1 fills columns 3 to 47.
  if (width > 2 * inset + 3 && height > 2 * inset + 3) {
    if (visibleColour(colour[kFill])) {
      const int32_t fill[4] = {x + 2 + inset, y + 2 + inset, width - (2 * inset + 3),
                               height - (2 * inset + 3)};
      joeGraphics_setColor(g, colour[kFill]);
      joeDraw_fillRect(g, fill);
    }
    if (visibleColour(colour[kText])) {
      // The content rectangle is read from the locked component record, and the handle is unlocked
      // before any drawing.
      const auto* record = static_cast<const JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
      int32_t area[4];
      joeComponent_getContentRect(record, area);
      joeHandle_unlock(h);
      int32_t savedClip[4];
      joeGraphics_getClip(g, savedClip);
      const int32_t savedFont = joeGraphics_getFont(g);
      const JoeRect clip = {area[0], area[1], area[2], area[3]};
      joeGfx_clipTo(g, &clip);
      joeGraphics_setFont(g, joeComponent_getFont(h));
      joeGraphics_setColor(g, colour[kText]);
      // Subtracting the scroll lifts the text by that many pixels; the clip set above hides lines
      // that rise past the content top.
      const int32_t top = area[1] - boxField(h, FIELD(scroll));
      if (joeText_getPassword(h) != 0) {
        drawMasked(g, joeText_getContent(h), area, top);
      } else {
        joeGfx_drawTextBlock(g, joeText_getContent(h), area[0], top, area[2]);
      }
      joeGraphics_setFont(g, savedFont);
      joeGraphics_setClip(g, savedClip);
    }
  }
  joeGraphics_setColor(g, savedColour);
  // Soft keys are painted after the box, each time the box paints.
  paintSoftkeys(h);
}

// The state rule of a read-only box in the scrolling view mode; every
// other box follows the text component's.
int32_t answerBoxState(const JoeMessage* message) {
  const int32_t h = message->component;
  const int32_t now = message->args[0], before = message->args[1];
  // Only a read-only box that does not activate on focus, with the class in the scrolling view
  // mode, takes this path.
  if (joeComponent_getActivateOnFocus(h) == 0 && joeText_getEditable(h) == 0 &&
      cls().viewMode == kViewScrolls) {
    // Crossing into active posts Activated and starts viewing without the text base handler;
    // leaving active while viewing reverses both.
    if (before < kJoeStateActive && now >= kJoeStateActive) {
      joeEvent_postCode(h, kJoeEventActivated);
      setBoxField(h, FIELD(viewing), 1);
      joeComponent_requestRepaint(h);
      return 0;
    }
    if (before >= kJoeStateActive && now < kJoeStateActive && boxField(h, FIELD(viewing)) != 0) {
      joeEvent_postCode(h, kJoeEventDeactivated);
      setBoxField(h, FIELD(viewing), 0);
      joeComponent_requestRepaint(h);
      return 0;
    }
  }
  return joeText_baseHandler(message);
}

}  // namespace

int32_t joeTextBox_moduleInit(int32_t count, const char* const* options) {
  auto* c = static_cast<TextBoxClass*>(joeMem_alloc(sizeof(TextBoxClass)));
  if (c == nullptr) return -1;
  bool doja = false;
  // Any option equal to "style_doja" counts, at any position; a null array or null entries are
  // skipped.
  for (int32_t i = 0; i < count && options != nullptr; ++i) {
    if (options[i] != nullptr && std::strcmp(options[i], kDojaOption) == 0) doja = true;
  }
  joeClass_fillSlots(c->slots, kJoeTextBoxSlots, &joeTextBox_defaultHandler);
  c->keyFilter = joeWord_fromFunction(&joeComponent_defaultKeyFilter);
  c->activeKeyHandler = joeWord_fromFunction(&joeTextBox_activeKey);
  c->pointerHandler = joeWord_fromFunction(&noPointer);
  for (int32_t b = 0; b < kBlocks; ++b) {
    for (int32_t e = 0; e < kEntries; ++e) c->styles[b][e] = kDefaultBlock[e];
    // Blocks 1 and 2 get an opaque black frame; block 0 keeps literal 0 and draws none.
    if (b > 0) c->styles[b][kFrame].argb = kFramedColour;
  }
  // The doja focused block swaps the colours: text in the background, fill in the foreground.
  if (doja) {
    c->styles[1][kText].kind = kJoeLookBackground;
    c->styles[1][kFill].kind = kJoeLookForeground;
  }
  c->inset = doja ? 0 : 1;
  c->layoutMode = kLayoutPlain;
  // View mode 2 is not kViewScrolls, so until it changes the viewing rule in answerBoxState stays
  // off.
  c->viewMode = 2;
  c->labelIndex = 1;
  for (int32_t i = 0; i < kLabels; ++i) {
    c->labelText[i] = 0;
    c->labelLength[i] = 0;
  }
  // Only the first label holds text ("End"); the other two stay empty and paintSoftkeys skips
  // them.
  c->labelText[0] = vsWord_fromPointer(kEndLabel);
  c->labelLength[0] = static_cast<int32_t>(std::size(kEndLabel));
  // The class becomes reachable only once every field is filled.
  gClass = c;
  return 0;
}

int32_t joeTextBox_moduleFin() {
  if (gClass) {
    // An open editor is abandoned before the class it calls into is freed; a second call finds
    // gClass null and only resets it.
    JoeTextEditor_abandon(JoeTextEditor_activeComponent());
    joeMem_free(gClass.get());
  }
  gClass = nullptr;
  return 0;
}

int32_t joeTextBox_create(uint32_t owner) {
  const int32_t h = joeHandle_alloc(kJoeTextBoxBytes);
  if (h == kJoeNoHandle) return kJoeNoHandle;
  auto* record = static_cast<JoeTextBoxRecord*>(joeHandle_lock(h));
  // The box calls the class trampolines rather than the handlers themselves, so later class
  // changes reach it.
  joeText_init(h, &record->text, &dispatch, &classKeyFilter, &classActiveKey, &classPointer, owner,
               kJoeKindTextBox);
  record->subclassTag = boxTag();
  record->scroll = 0;
  record->viewing = 0;
  joeHandle_unlock(h);
  joeComponent_setBoxFlag(h, 1);
  const int32_t inset = cls().inset;
  // Margins follow the inset, and the sizes computed next depend on them.
  joeComponent_setMargins(h, inset + 3, inset + 3, inset + 2, inset + 2);
  computeMinimum(h);
  computePreferred(h);
  // The default handler answers this with 0; a replaced slot sees the owner as its argument.
  joeComponent_send(h, kJoeMsgTextBoxCreated, static_cast<int32_t>(owner));
  return h;
}

void joeTextBox_destroy(int32_t h) {
  // The lock checks the handle carries the box tag before anything is torn down.
  joeObject_lock(h, kJoeTextBytes, boxTag());
  joeHandle_unlock(h);
  // An editor open on the box goes without a trace: the handle may serve
  // another component next.
  JoeTextEditor_abandon(h);
  // The message goes out while the record is still whole; detaching, clearing the tag and freeing
  // the text follow.
  joeComponent_send(h, kJoeMsgTextBoxDestroyed);
  auto* record = static_cast<JoeTextBoxRecord*>(joeHandle_lock(h));
  joeText_detach(h, &record->text);
  record->subclassTag = 0;
  joeText_free(&record->text);
  joeHandle_unlock(h);
  joeHandle_free(h);
}

int32_t joeTextBox_request42(int32_t h, int32_t value, int32_t mustBeZero) {
  // A nonzero third argument raises the argument error; otherwise the message goes through the
  // class, whose default handler raises unsupported.
  if (mustBeZero != 0) joeError_raise(kJoeErrorArgument);
  return joeComponent_send(h, kJoeMsgTextBoxRequest42, value);
}

int32_t joeTextBox_linesHeight(int32_t h, int32_t lines) {
  // 43 is one past the slots: the default handler answers it directly.
  const JoeMessage message = {h, kJoeMsgTextBoxLines, {lines, 0, 0, 0}};
  // lines times the font height plus top and bottom margins: 3 lines of a 16-pixel font at inset 1
  // give 48 + 4 + 3 = 55.
  return joeTextBox_defaultHandler(&message);
}

void joeTextBox_setBoxFlag(int32_t h, int32_t flag) {
  // The lock checks the box tag before the flag is forwarded to the component.
  joeObject_lock(h, kJoeTextBytes, boxTag());
  joeHandle_unlock(h);
  joeComponent_setBoxFlag(h, flag);
}
int32_t joeTextBox_getBoxFlag(int32_t h) {
  joeObject_lock(h, kJoeTextBytes, boxTag());
  joeHandle_unlock(h);
  return joeComponent_getBoxFlag(h);
}

void joeTextBox_setHandler(int32_t slot, JoeClassHandler handler) {
  // Any slot outside 0 to kJoeTextBoxSlots - 1, or a null handler, raises the argument error.
  if (slot < 0 || slot >= kJoeTextBoxSlots || handler == nullptr) joeError_raise(kJoeErrorArgument);
  cls().slots[slot] = joeWord_fromFunction(handler);
}

void joeTextBox_setActiveKeyHandler(JoeKeyHandler handler) {
  if (handler == nullptr) joeError_raise(kJoeErrorArgument);
  cls().activeKeyHandler = joeWord_fromFunction(handler);
}

int32_t joeTextBox_scroll(int32_t h, int32_t delta) {
  const int32_t old = boxField(h, FIELD(scroll));
  // The sum is taken in 64 bits so old plus delta cannot overflow; when the content is shorter
  // than the view the limit goes negative and the offset ends at 0.
  int64_t offset = static_cast<int64_t>(old) + delta;
  const int64_t limit = static_cast<int64_t>(contentHeight(h)) - visibleHeight(h);
  if (offset > limit) offset = limit;
  if (offset < 0) offset = 0;
  // Only a real change is stored and repainted: content 100, visible 60, old 30 and delta 16 clamp
  // to 40 and answer 1.
  if (offset == old) return 0;
  setBoxField(h, FIELD(scroll), static_cast<int32_t>(offset));
  joeComponent_requestRepaint(h);
  return 1;
}
int32_t joeTextBox_getScroll(int32_t h) { return boxField(h, FIELD(scroll)); }

int32_t joeTextBox_defaultHandler(const JoeMessage* message) {
  const int32_t h = message->component;
  switch (message->code) {
    case kJoeMsgState:
      return answerBoxState(message);
    case kJoeMsgFont:
      // A new font changes both sizes, so both are recomputed before the repaint.
      computeMinimum(h);
      computePreferred(h);
      joeComponent_requestRepaint(h);
      return 0;
    case kJoeMsgPaint:
      paint(h, message->args[0]);
      return 0;
    case kJoeMsgPreferredHeightFor:
      return preferredHeightFor(h, message->args[0]);
    case kJoeMsgTextContent:
      computePreferred(h);
      return joeText_baseHandler(message);
    case kJoeMsgTextPassword:
      // Only outside the plain layout does the password flag change the measured size.
      if (cls().layoutMode != kLayoutPlain) computePreferred(h);
      return joeText_baseHandler(message);
    case kJoeMsgTextBoxCreated:
    case kJoeMsgTextBoxDestroyed:
      return 0;
    case kJoeMsgTextBoxRequest42:
      joeError_raise(kJoeErrorUnsupported);
    case kJoeMsgTextBoxLines: {
      const Margins m = marginsOf(h);
      return joeFont_getHeight(joeComponent_getFont(h)) * message->args[0] + m.top + m.bottom;
    }
    default:
      return joeText_baseHandler(message);
  }
}

int32_t joeTextBox_activeKey(const JoeKeyRecord* key) {
  const int32_t h = key->component;
  // While viewing, Up and Down, clicked or repeated, scroll by one font line.
  if ((key->type == kJoeKeyRepeated || key->type == kJoeKeyClicked) && boxField(h, FIELD(viewing)) != 0) {
    const int32_t step = joeFont_getHeight(joeComponent_getFont(h));
    if (key->code == kJoeKeyUp || key->code == kJoeKeyDown) {
      joeTextBox_scroll(h, key->code == kJoeKeyUp ? -step : step);
      return 0;
    }
    // Clicked soft keys are taken while viewing; only kJoeKeySelect + labelIndex, with an info
    // word of at least 1, leaves viewing by going back to focused.
    if (key->type == kJoeKeyClicked && key->code >= kJoeKeySoft1 && key->code <= kJoeKeySoft3) {
      if (key->code == kJoeKeySelect + cls().labelIndex && joeScreen_getInfoWord() >= 1) {
        joeComponent_setState(h, kJoeStateFocused);
      }
      return 0;
    }
  }
  // A clicked Select on a box that does not activate on focus sets it focused; every path answers
  // 0.
  if (key->type == kJoeKeyClicked && key->code == kJoeKeySelect && joeComponent_getActivateOnFocus(h) == 0) {
    joeComponent_setState(h, kJoeStateFocused);
  }
  return 0;
}

#undef FIELD
