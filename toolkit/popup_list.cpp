// The pop-up list (see popup_list.h).
#include "toolkit/popup_list.h"

#include <algorithm>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/drawing.h"
#include "toolkit/leaf.h"
#include "toolkit/list_box.h"
#include "toolkit/modules.h"
#include "toolkit/object.h"
#include "toolkit/popup_window.h"
#include "toolkit/service.h"
#include "toolkit/string.h"

namespace {

// Frame looks: {outer, inner} for states below 2 and for 2 and up.
struct PopupClass {
  // Filled with defaultHandler at init. Every message that dispatch receives passes through these
  // slots.
  uint32_t slots[kJoePopupSlots];
  // Code addresses as words, called through the keyFilter, activeKey and pointer wrappers.
  // activeKey holds popupKey.
  uint32_t keyFilter;
  uint32_t activeKey;
  uint32_t pointer;
  // Indexed as [focused or above ? 1 : 0][outer, inner]. paintClosed resolves each part through
  // joeLook_resolve.
  JoeStylePart frames[2][2];
  // Zero draws the built-in kDropDown glyph; any other value is drawn as an image at the arrow
  // position.
  uint32_t arrowImage;
  int32_t arrowWidth;
  int32_t arrowHeight;
};

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kGrey = 0xFF808080;
// The row ink that paintClosed uses for a disabled box.
constexpr uint32_t kDisabledInk = 0xFFDFDFDF;

// The drop-down glyph: light grey top and left edges, black right and
// bottom ones, a black triangle on white.
constexpr uint8_t kL = kJoeGlyphLightGrey, kW = kJoeGlyphWhite, kB = kJoeGlyphBlack;
// Drawn by joeGfx_drawGlyph9 at (arrowX + 1, y + 4) when no arrow image is set.
constexpr uint8_t kDropDown[kJoeGlyph9Size * kJoeGlyph9Size] = {
    kL, kL, kL, kL, kL, kL, kL, kL, kB,  //
    kL, kW, kW, kW, kW, kW, kW, kW, kB,  //
    kL, kW, kW, kW, kW, kW, kW, kW, kB,  //
    kL, kW, kB, kB, kB, kB, kB, kW, kB,  //
    kL, kW, kW, kB, kB, kB, kW, kW, kB,  //
    kL, kW, kW, kW, kB, kW, kW, kW, kB,  //
    kL, kW, kW, kW, kW, kW, kW, kW, kB,  //
    kL, kW, kW, kW, kW, kW, kW, kW, kB,  //
    kB, kB, kB, kB, kB, kB, kB, kB, kB,  //
};

// Null until moduleInit runs. popupClass dereferences it without a check, so every function below
// needs the module started.
VS_VMBSS(VmPtr<PopupClass>) gClass;

PopupClass& popupClass() { return *gClass.get(); }
// The popup's tag is the address of its own init, kept at offset kJoeItemListBytes inside the
// popup record.
uint32_t popupTag() { return joeWord_fromFunction(&joePopupList_moduleInit); }

#define FIELD(name) static_cast<int32_t>(offsetof(JoePopupRecord, name))

// Every access checks the popup tag. A handle that is only an item list raises the handle error.
int32_t popupInt(int32_t h, int32_t field) {
  return joeObject_getInt(h, kJoeItemListBytes, popupTag(), field);
}
void setPopupInt(int32_t h, int32_t field, int32_t value) {
  joeObject_setInt(h, kJoeItemListBytes, popupTag(), field, value);
}
int32_t windowOf(int32_t h) { return popupInt(h, FIELD(window)); }
bool isOpen(int32_t h) { return popupInt(h, FIELD(open)) != 0; }

// The class words are read on every call rather than captured when the box is created.
int32_t keyFilter(const JoeKeyRecord* key) {
  return joeWord_toFunction<JoeKeyHandler>(popupClass().keyFilter)(key);
}
int32_t activeKey(const JoeKeyRecord* key) {
  return joeWord_toFunction<JoeKeyHandler>(popupClass().activeKey)(key);
}
int32_t pointer(const JoePointerRecord* p) {
  return joeWord_toFunction<JoePointerHandler>(popupClass().pointer)(p);
}
// Pointer records are answered with 0.
int32_t noPointer(const JoePointerRecord*) { return 0; }

// The side that shows the arrow gets arrowWidth + kJoePopupMargin: the left side in pointer input
// mode, the right side otherwise. Margins are ordered top, left, right, bottom, as boxSize and
// paintClosed read them.
void setMargins(int32_t h) {
  const int32_t wide = popupClass().arrowWidth + kJoePopupMargin;
  if (joeComponent_getInputMode() == kJoeInputModePointer) {
    joeComponent_setMargins(h, kJoePopupMargin, wide, kJoePopupMargin, kJoePopupMargin);
  } else {
    joeComponent_setMargins(h, kJoePopupMargin, kJoePopupMargin, wide, kJoePopupMargin);
  }
}

// The largest row's size (preferred, or minimum), the height at least the
// arrow's, plus the margins.
void boxSize(int32_t h, bool preferred, int32_t out[2]) {
  // Width and height are maxima taken separately and may come from different rows. For rows 40x12
  // and 30x16 with an arrow 10 high, the content is 40x16. An empty list gives width 0 and the
  // arrow's height.
  int32_t m[4];
  joeComponent_getMargins(h, m);
  int32_t w = 0, height = 0;
  for (int32_t i = 0; i < joeItemList_size(h); ++i) {
    const int32_t item = joeItemList_itemAt(h, i);
    w = std::max(w, preferred ? joeComponent_getPreferredWidth(item) : joeComponent_getMinimumWidth(item));
    height = std::max(
        height, preferred ? joeComponent_getPreferredHeight(item) : joeComponent_getMinimumHeight(item));
  }
  out[0] = w + m[1] + m[2];
  out[1] = std::max(height, popupClass().arrowHeight) + m[0] + m[3];
}

// Row `index` highlighted in the window, the old one back to normal.
void highlight(int32_t h, int32_t index) {
  const int32_t window = windowOf(h);
  const int32_t old = popupInt(h, FIELD(highlighted));
  // The old row is reset only while it is still a valid index and differs from the new one, so
  // re-highlighting a row keeps it focused.
  if (old >= 0 && old < joeItemList_size(h) && old != index) {
    joeComponent_setState(joeItemList_itemAt(h, old), kJoeStateNormal);
  }
  setPopupInt(h, FIELD(highlighted), index);
  // The index is stored first, so -1 clears the highlight without focusing or scrolling any row.
  if (index < 0) return;
  joeComponent_setState(joeItemList_itemAt(h, index), kJoeStateFocused);
  JoeRect content;
  {
    // The window's content rect is read under a lock and handed to scrollIntoView, which brings
    // the row into the visible part of the window.
    const auto* r = static_cast<const JoeComponentRecord*>(joeObject_lock(window, 0, joeComponent_tag()));
    joeComponent_getContentRect(r, &content.x);
    joeHandle_unlock(window);
  }
  joeItemList_scrollIntoView(window, &content, index);
}

// While open: the repaint requests of the box and its window draw the
// window over the screen; no repaint request reaches Java.
int32_t popupListener(JoeResponseHandler handler, const JoeEvent* event, uint32_t*) {
  // Every event other than a repaint goes to the saved listener unchanged.
  if (event->code != kJoeEventRepaint) return joeEvent_passToSaved(handler, event);
  const int32_t target = event->target;
  const int32_t kind = joeComponent_getKind(target);
  if (kind == kJoeKindPopupList || kind == kJoeKindPopupWindow) {
    // A repaint of the window is traced back to its box. The state tested is always the window's,
    // so painting over the screen needs the box to be open and its window at least active.
    const int32_t popup = kind == kJoeKindPopupList ? target : joePopupWindow_getPopup(target);
    const int32_t window = windowOf(popup);
    const int32_t state = joeComponent_getState(kind == kJoeKindPopupWindow ? target : window);
    if (isOpen(popup) && state >= kJoeStateActive) joeScreen_paintOver(window);
  }
  // Each repaint is answered here, and the 1 marks it as handled.
  joeEvent_respond(handler, event);
  return 1;
}

// The deferred second step of opening.
int32_t openStep(const JoeEventRecord* record) {
  const int32_t h = record->component;
  // Posted by open. If the box has been closed before the call runs, nothing happens.
  if (!isOpen(h)) return 0;
  const int32_t window = windowOf(h);
  // The listener is held from here until close gives it back.
  joeEvent_takeListener(&popupListener);
  // The selection is cleared silently here and set again to the start row below.
  joeListBox_setSelectedSilent(window, -1);
  if (joeScreen_getInfoWord() > 0) joeSoftkey_resetLabels();
  const int32_t screenWidth = joeScreen_getWidth(), screenHeight = joeScreen_getHeight();
  // Negative coordinates are clamped to 0, then the window is moved left or up to end at the
  // screen's edge. On a 240-wide screen, a box at x 200 with an 80-wide window puts the window at
  // x 160.
  JoeRect rect = {std::max(joeComponent_getX(h), 0), std::max(joeComponent_getY(h), 0),
                  joeComponent_getPreferredWidth(window), joeComponent_getPreferredHeight(window)};
  if (rect.x + rect.width > screenWidth) rect.x -= rect.x + rect.width - screenWidth;
  if (rect.y + rect.height > screenHeight) rect.y -= rect.y + rect.height - screenHeight;
  joeComponent_setSize(window, rect.width, rect.height);
  joeComponent_setLocation(window, rect.x, rect.y);
  {
    // Kept for joePopupList_getWindowRect.
    auto* r = static_cast<JoePopupRecord*>(joeObject_lock(h, kJoeItemListBytes, popupTag()));
    r->windowRect[0] = rect.x;
    r->windowRect[1] = rect.y;
    r->windowRect[2] = rect.width;
    r->windowRect[3] = rect.height;
    joeHandle_unlock(h);
  }
  const int32_t size = joeItemList_size(h);
  // The first checked row, else row 0, and -1 only when the list is empty.
  int32_t start = joeItemList_firstChecked(h);
  if (start < 0 && size > 0) start = 0;
  JoeRect content;
  {
    const auto* r = static_cast<const JoeComponentRecord*>(joeObject_lock(window, 0, joeComponent_tag()));
    joeComponent_getContentRect(r, &content.x);
    joeHandle_unlock(window);
  }
  // The rows are laid out in the window's content before it is first shown.
  joeItemList_layout(window, &content);
  const int32_t g = joeScreen_getContext();
  JoeRect saved;
  // The clip is widened to the whole screen because the window may lie outside the box's clip. It
  // is restored after the show.
  joeScreen_clipAll(g, &saved);
  joeComponent_show(window, g);
  joeGraphics_setClip(g, &saved.x);
  // Highlight, then select, then repaint, so the first frame already shows the start row.
  highlight(h, start);
  joeListBox_setSelected(window, start);
  joeComponent_requestRepaint(window);
  return 0;
}

void open(const JoeMessage* m) {
  const int32_t h = m->component;
  // The flag is set before the deferred step is posted, so openStep's isOpen check passes. The
  // window goes active at once, while sizing and layout wait for openStep.
  setPopupInt(h, FIELD(open), 1);
  joeItemList_defaultHandler(m);
  joeEvent_postCall(&openStep, h);
  joeComponent_setState(windowOf(h), kJoeStateActive);
}

void close(const JoeMessage* m) {
  const int32_t h = m->component;
  const int32_t window = windowOf(h);
  // The flag is cleared first, so openStep does nothing if it is still pending.
  setPopupInt(h, FIELD(open), 0);
  joeComponent_hide(window);
  joeComponent_setState(window, kJoeStateNormal);
  joeEvent_giveListenerBack(&popupListener);
  highlight(h, -1);
  joeListBox_setSelectedSilent(window, -1);
  // The change event is posted before the list's default handler runs, and the edit-ended event
  // after it.
  joeEvent_postCode(h, kJoeEventChanged);
  joeItemList_defaultHandler(m);
  joeEvent_postCode(h, kJoeEventEditEnded);
}

// The window over the whole screen, on the context of the pass.
void paintWindow(int32_t h, int32_t g) {
  JoeRect saved;
  // The whole-screen clip lets the window paint outside the box's bounds; the caller's clip is
  // restored afterwards.
  joeScreen_clipAll(g, &saved);
  joeComponent_paint(windowOf(h), g);
  joeGraphics_setClip(g, &saved.x);
}

// The event function: every message of the box, before and after its slot.
int32_t dispatch(const JoeMessage* m) {
  const int32_t h = m->component;
  const int32_t* a = m->args;
  const int32_t window = windowOf(h);
  // Until create stores the window, and again once destroy clears it, messages go straight to the
  // slots. Open, close and mirroring into the window are skipped then, for example for
  // kJoeMsgPopupCreated.
  if (window == kJoeNoHandle) return joeClass_dispatch(popupClass().slots, kJoePopupSlots, m);
  // args[1] is the old state and args[0] the new one. Rising to active opens the box before the
  // slot runs; falling below active closes it after the slot and the mirroring.
  const bool crossesUp = m->code == kJoeMsgState && a[1] < kJoeStateActive && a[0] >= kJoeStateActive;
  const bool crossesDown = m->code == kJoeMsgState && a[1] >= kJoeStateActive && a[0] < kJoeStateActive;
  if (crossesUp && !isOpen(h)) open(m);
  if (m->code == kJoeMsgListText) {
    // A null string handle clears the window's text.
    if (a[0] == kJoeNoHandle) {
      joeItemList_setText(window, nullptr, 0);
    } else {
      const uint16_t* chars = joeString_lockChars(a[0]);
      joeItemList_setText(window, chars, joeString_length(a[0]));
      joeString_unlockChars(a[0]);
    }
  }
  // Hidden while open: closed as the cancel key closes it.
  if (m->code == kJoeMsgHide && isOpen(h)) joeComponent_setState(h, kJoeStateFocused);
  // The slot's answer is kept and returned after all the follow-up work below.
  const int32_t answer = joeClass_dispatch(popupClass().slots, kJoePopupSlots, m);
  // paintClosed draws nothing while the box is open, so the window is painted here over the
  // screen.
  if (m->code == kJoeMsgPaint && isOpen(h)) paintWindow(h, a[0]);
  joeItemList_copyChoiceState(window, h);
  switch (m->code) {
    // Item changes are passed on with the same arguments, so the window's rows follow the box's
    // rows.
    case kJoeMsgListInserted:
    case kJoeMsgListDeleting:
    case kJoeMsgListItemText:
    case kJoeMsgListItemImage:
    case kJoeMsgListItemSurface:
    case kJoeMsgListItemFont:
    case kJoeMsgListFit:
      joeComponent_send(window, m->code, a[0], a[1], a[2], a[3]);
      break;
    default:
      break;
  }
  if (crossesDown && isOpen(h)) close(m);
  // After every message except paint, the window prefers the box's width and its own height for
  // that width, capped at the screen. A list needing 300 on a screen 240 high gets 240.
  if (m->code != kJoeMsgPaint) {
    const int32_t width = joeComponent_getWidth(h);
    joeComponent_setPreferredSize(
        window, width, std::min(joeComponent_getPreferredHeightFor(window, width), joeScreen_getHeight()));
  }
  return answer;
}

void paintClosed(int32_t h, int32_t g) {
  JoeComponentRecord base;
  {
    const auto* r = static_cast<const JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
    // A copy of the base record is taken so the drawing below runs without the box locked.
    base = *r;
    joeHandle_unlock(h);
  }
  // Nothing is drawn when the box is open, because the window is drawn instead, nor when it is
  // invisible or has zero size.
  if (isOpen(h) || base.visible == 0 || base.width < 1 || base.height < 1) return;
  const PopupClass& cls = popupClass();
  const JoeStylePart* frame = cls.frames[base.state >= kJoeStateFocused ? 1 : 0];
  const uint32_t outer = joeLook_resolve(h, frame[0].kind, frame[0].argb, frame[0].argb);
  const uint32_t inner = joeLook_resolve(h, frame[1].kind, frame[1].argb, frame[1].argb);
  const int32_t x = base.x, y = base.y, w = base.width, hh = base.height;
  joeGraphics_setStrokeStyle(g, kJoeStrokeSolid);
  // Three layers: the outer frame, then an inner frame one pixel in, which needs at least 4x4,
  // then a background fill two pixels in, which needs at least 5x5.
  if (joeLook_drawn(outer)) {
    const int32_t r[4] = {x, y, w - 1, hh - 1};
    joeGraphics_setColor(g, outer);
    joeDraw_rect(g, r);
  }
  if (w >= 4 && hh >= 4 && joeLook_drawn(inner)) {
    const int32_t r[4] = {x + 1, y + 1, w - 3, hh - 3};
    joeGraphics_setColor(g, inner);
    joeDraw_rect(g, r);
  }
  if (w >= 5 && hh >= 5 && joeLook_drawn(base.background)) {
    const int32_t r[4] = {x + 2, y + 2, w - 4, hh - 4};
    joeGraphics_setColor(g, base.background);
    joeDraw_fillRect(g, r);
  }
  JoeRect saved;
  joeGraphics_getClip(g, &saved.x);
  // The arrow is drawn only in boxes of at least 7x7, clipped to a rect 6 smaller in each
  // dimension. It sits at the left in pointer mode and is right-aligned otherwise.
  if (w >= 7 && hh >= 7) {
    const JoeRect inside = {x + kJoePopupMargin, y + kJoePopupMargin, std::max(0, w - 6),
                            std::max(0, hh - 6)};
    joeGfx_clipTo(g, &inside);
    const int32_t arrowX = joeComponent_getInputMode() == kJoeInputModePointer
                               ? inside.x
                               : inside.x + std::max(0, inside.width - cls.arrowWidth);
    if (cls.arrowImage != 0) {
      joeDraw_image(g, static_cast<int32_t>(cls.arrowImage), arrowX, y + kJoePopupMargin, 0);
    } else {
      joeGfx_drawGlyph9(g, kDropDown, arrowX + 1, y + 4);
    }
    joeGraphics_setClip(g, &saved.x);
  }
  // Without a checked row only the frame and the arrow are drawn. Otherwise that row is sized to
  // the content rect and shown once before it paints.
  const int32_t checked = joeItemList_firstChecked(h);
  if (checked < 0) return;
  const int32_t item = joeItemList_itemAt(h, checked);
  JoeRect content;
  joeComponent_getContentRect(&base, &content.x);
  joeComponent_setSize(item, content.width, content.height);
  joeComponent_setLocation(item, content.x, content.y);
  if (!joeComponent_isShown(item)) joeComponent_show(item, g);
  // The row draws in the box's ink for this pass only.
  auto* row = static_cast<JoeComponentRecord*>(joeObject_lock(item, 0, joeComponent_tag()));
  // The row's own ink is saved, replaced for this one paint, and put back after the clip is
  // restored.
  const uint32_t ink = row->foreground;
  row->foreground = base.state == kJoeStateDisabled ? kDisabledInk : base.foreground;
  joeHandle_unlock(item);
  joeGfx_clipTo(g, &content);
  joeComponent_paint(item, g);
  joeGraphics_setClip(g, &saved.x);
  row = static_cast<JoeComponentRecord*>(joeObject_lock(item, 0, joeComponent_tag()));
  row->foreground = ink;
  joeHandle_unlock(item);
}

int32_t defaultHandler(const JoeMessage* m) {
  const int32_t h = m->component;
  const int32_t* a = m->args;
  const int32_t window = windowOf(h);
  switch (m->code) {
    case kJoeMsgForeground:
    case kJoeMsgBackground:
      // Colour changes are copied into the window when it exists, then handled by the list as
      // usual.
      if (window != kJoeNoHandle) {
        if (m->code == kJoeMsgForeground) joeComponent_setForeground(window, static_cast<uint32_t>(a[0]));
        if (m->code == kJoeMsgBackground) joeComponent_setBackground(window, static_cast<uint32_t>(a[0]));
      }
      return joeItemList_defaultHandler(m);
    case kJoeMsgState:
      // A state change that crosses the active level is answered 0 here, because dispatch opens or
      // closes the box around it. Other state changes reach the list.
      if ((a[1] < kJoeStateActive) != (a[0] < kJoeStateActive)) return 0;
      return joeItemList_defaultHandler(m);
    case kJoeMsgPaint:
      paintClosed(h, a[0]);
      return 0;
    case kJoeMsgPreferredHeightFor: {
      int32_t margins[4];
      joeComponent_getMargins(h, margins);
      // The rows are measured at the width left inside the side margins. A width of 100 with
      // margins 3 and 13 measures each row at 84; the tallest row, at least the arrow's height,
      // then gets the top and bottom margins added.
      const int32_t inner = a[0] - margins[1] - margins[2];
      int32_t tallest = 0;
      for (int32_t i = 0; i < joeItemList_size(h); ++i) {
        tallest = std::max(tallest, joeComponent_getPreferredHeightFor(joeItemList_itemAt(h, i), inner));
      }
      return std::max(tallest, popupClass().arrowHeight) + margins[0] + margins[3];
    }
    case kJoeMsgInputModeChanged:
      // Moves the arrow's margin to the side of the new input mode before the component's base
      // handler runs.
      setMargins(h);
      return joeComponent_baseHandler(m);
    case kJoeMsgListInserted:
    case kJoeMsgListDeleting:
      // An open box is set back to focused before a row is inserted or deleted.
      if (isOpen(h)) joeComponent_setState(h, kJoeStateFocused);
      return joeItemList_defaultHandler(m);
    case kJoeMsgListItemText:
    case kJoeMsgListItemImage:
    case kJoeMsgListItemSurface:
    case kJoeMsgListItemFont:
    case kJoeMsgListFit: {
      if (isOpen(h)) joeComponent_setState(h, kJoeStateFocused);
      int32_t size[2];
      // Preferred row sizes set the box's preferred size, and this message never reaches the
      // list's default handler.
      boxSize(h, true, size);
      joeComponent_setPreferredSize(h, size[0], size[1]);
      joeComponent_requestRepaint(h);
      return 0;
    }
    case kJoeMsgPopupCreated:
    case kJoeMsgPopupDestroying:
      // Sent by create and destroy, and answered with nothing to do.
      return 0;
    default:
      return joeItemList_defaultHandler(m);
  }
}

// Keys go to the window while it is active.
int32_t popupKey(const JoeKeyRecord* key) {
  const int32_t window = windowOf(key->component);
  // Keys reach the window only while it is at least active; otherwise 0. A copy of the key, aimed
  // at the window, is sent.
  if (joeComponent_getState(window) < kJoeStateActive) return 0;
  const JoeKeyRecord forWindow = {window, key->type, key->code, key->extra};
  return joeComponent_key(&forWindow);
}

}  // namespace

int32_t joePopupList_moduleInit(int32_t count, const char* const* options) {
  // Returns -1 when the class record cannot be allocated.
  auto* cls = static_cast<PopupClass*>(joeMem_alloc(sizeof(PopupClass)));
  if (cls == nullptr) return -1;
  joeClass_fillSlots(cls->slots, kJoePopupSlots, &defaultHandler);
  cls->keyFilter = joeWord_fromFunction(&joeItemList_keyFilter);
  cls->activeKey = joeWord_fromFunction(&popupKey);
  cls->pointer = joeWord_fromFunction(&noPointer);
  // By default an unfocused box has a literal-0 outer part and a black inner frame, and a focused
  // box a black outer and a grey inner frame. Option "style_doja" changes the unfocused box to a
  // black outer frame and a background-mode inner part.
  cls->frames[0][0] = {kJoeLookLiteral, 0};
  cls->frames[0][1] = {kJoeLookLiteral, kBlack};
  cls->frames[1][0] = {kJoeLookLiteral, kBlack};
  cls->frames[1][1] = {kJoeLookLiteral, kGrey};
  if (joeModules_hasOption(count, options, "style_doja") != 0) {
    cls->frames[0][0] = {kJoeLookLiteral, kBlack};
    cls->frames[0][1] = {kJoeLookBackground, 0};
  }
  cls->arrowImage = 0;
  cls->arrowWidth = kJoePopupArrowWidth;
  cls->arrowHeight = kJoePopupArrowHeight;
  // Stored last, so a failed init leaves gClass null.
  gClass = cls;
  return 0;
}

int32_t joePopupList_moduleFin() {
  // gClass is set back to null, so a second fin has nothing to free.
  if (gClass) joeMem_free(gClass.get());
  gClass = nullptr;
  return 0;
}

int32_t joePopupList_create(uint32_t owner) {
  const int32_t h = joeHandle_alloc(kJoePopupBytes);
  if (h == kJoeNoHandle) return kJoeNoHandle;
  auto* record = static_cast<JoePopupRecord*>(joeHandle_lock(h));
  const int32_t made = joeItemList_create(h, &record->list, &dispatch, &keyFilter, &activeKey, &pointer,
                                          owner, kJoeKindPopupList, 0, kJoeItemPlain);
  // The popup fields are set only when the item list was made; otherwise the handle is freed and
  // -1 is answered.
  if (made != 0) {
    record->subclassTag = popupTag();
    record->highlighted = -1;
    record->open = 0;
    for (int32_t& word : record->windowRect) word = 0;
    record->window = kJoeNoHandle;
  }
  joeHandle_unlock(h);
  if (made == 0) {
    joeHandle_free(h);
    return kJoeNoHandle;
  }
  // The sizes are set silently, then kJoeMsgPopupCreated is sent while the window field is still
  // kJoeNoHandle, then the same sizes are set again with notification.
  setMargins(h);
  int32_t size[2];
  boxSize(h, false, size);
  joeComponent_setMinimumSizeSilent(h, size[0], size[1]);
  joeComponent_setPreferredSizeSilent(h, size[0], size[1]);
  joeComponent_send(h, kJoeMsgPopupCreated, static_cast<int32_t>(owner));
  joeComponent_setMinimumSize(h, size[0], size[1]);
  joeComponent_setPreferredSize(h, size[0], size[1]);
  const int32_t window = joePopupWindow_create(owner, h);
  // A failed window creation undoes the list and frees the handle.
  if (window == kJoeNoHandle) {
    joeItemList_finalize(h);
    joeItemList_destroy(h);
    joeHandle_free(h);
    return kJoeNoHandle;
  }
  // The window field is stored only now, and from here on dispatch drives the window. The window
  // starts with the box's colours.
  setPopupInt(h, FIELD(window), window);
  joeComponent_setForeground(window, joeComponent_getForeground(h));
  joeComponent_setBackground(window, joeComponent_getBackground(h));
  return h;
}

void joePopupList_destroy(int32_t h) {
  const int32_t window = windowOf(h);
  // An open box is set back to focused first.
  if (isOpen(h)) joeComponent_setState(h, kJoeStateFocused);
  // The window field is cleared before the window is destroyed, so messages sent during teardown
  // skip the window logic.
  setPopupInt(h, FIELD(window), kJoeNoHandle);
  joePopupWindow_destroy(window);
  joeComponent_send(h, kJoeMsgPopupDestroying);
  joeItemList_finalize(h);
  // The popup tag is zeroed before the list is destroyed, so any later popup access to this handle
  // raises the handle error.
  setPopupInt(h, FIELD(subclassTag), 0);
  joeItemList_destroy(h);
  joeHandle_free(h);
}

int32_t joePopupList_isOpen(int32_t h) { return isOpen(h) ? 1 : 0; }
int32_t joePopupList_getWindow(int32_t h) { return windowOf(h); }
// The rect from the last openStep, or zeros before the first open.
void joePopupList_getWindowRect(int32_t h, int32_t out[4]) {
  const auto* r = static_cast<const JoePopupRecord*>(joeObject_lock(h, kJoeItemListBytes, popupTag()));
  for (int32_t i = 0; i < 4; ++i) out[i] = r->windowRect[i];
  joeHandle_unlock(h);
}
#undef FIELD
