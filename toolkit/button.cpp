// The push button (see button.h).
#include "toolkit/button.h"

#include <cstring>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/drawing.h"
#include "toolkit/joe_defs.h"
#include "toolkit/leaf.h"
#include "toolkit/object.h"
#include "toolkit/service.h"
#include "toolkit/string.h"
#include "toolkit/text_layout.h"

namespace {

// One button: the component base, then the class tag, the content type, the content handle (a text
// string, an image or a surface) and the pressed flag, 0 or 1.
struct ButtonRecord {
  JoeComponentRecord base;
  uint32_t tag;
  int32_t contentType;
  int32_t content;
  int32_t pressed;
};
// Pins the layout: the tag starts right where the component base ends and the record is 120 bytes,
// so the offsets read through FIELD match the struct.
static_assert(sizeof(ButtonRecord) == 120 && offsetof(ButtonRecord, tag) == kJoeComponentBaseBytes);
static_assert(offsetof(ButtonRecord, content) == 112 && offsetof(ButtonRecord, pressed) == 116);

// A colour as stored in a look: a kind and an ARGB value, handed together to joeLook_resolve with
// a fallback colour.
struct LookColour {
  uint32_t kind;
  uint32_t argb;
};
// Entry order as the look selector numbers them from 2.
struct ButtonLook {
  uint32_t frameStyle;  // 1 dotted, 2 solid, 3 none
  LookColour frame;     // kinds 1, 2, 4
  LookColour text;
  LookColour face;
  LookColour light;
  LookColour dark;
  LookColour shadow;
};
static_assert(sizeof(ButtonLook) == 52);

// lookOf picks among these three by index 0, 1 or 2.
constexpr int32_t kLooks = 3;  // normal, focused, focused and pressed
// The class record shared by every button: the handler slots, the active key and pointer handlers
// stored as words, the three looks and the doja flag set from a module option.
struct ButtonClass {
  uint32_t slots[kJoeButtonSlots];
  uint32_t activeKey;
  uint32_t pointer;
  ButtonLook looks[kLooks];
  uint32_t doja;
};
// The slot count is one past the last button message, so the button's own messages each have a
// slot.
static_assert(kJoeButtonSlots == kJoeMsgButtonPressed + 1);

enum : uint32_t { kFrameDotted = 1, kFrameSolid = 2, kFrameNone = 3 };
// The pressed look swaps light and dark, so its bevel reads as sunken instead of raised.
constexpr uint32_t kLight = 0xFFC0C0C0, kDark = 0xFF000000, kShadow = 0xFF808080;
constexpr ButtonLook kDefaultLooks[kLooks] = {
    {kFrameNone, {4, 0}, {2, 0}, {3, 0}, {1, kLight}, {1, kDark}, {1, kShadow}},
    {kFrameDotted, {4, 0}, {2, 0}, {3, 0}, {1, kLight}, {1, kDark}, {1, kShadow}},
    {kFrameDotted, {4, 0}, {2, 0}, {3, 0}, {1, kDark}, {1, kLight}, {1, kShadow}},
};
// Text in a disabled button.
constexpr uint32_t kDisabledText = 0xFFDFDFDF;
// Width adds entries 1 and 2, height adds entries 0 and 3.
constexpr uint8_t kMargins[4] = {2, 2, 3, 3};  // top, left, right, bottom
// The minimum width is that of one 'W' plus the side margins.
constexpr uint16_t kWidest = u'W';
constexpr const char* kDojaOption = "style_doja";

// Look selector: the entry in the low byte, the looks in these bits.
constexpr uint32_t kSelectorEntry = 0xFF;
// Bits for the normal, focused and pressed looks, in the order of the looks array.
constexpr uint32_t kLookBits[kLooks] = {0x200, 0x800, 0x10000};
// An entry also indexes the colours table in joeButton_setLook; entries 8 to 10 reach light,
// shadow and dark of the pressed look only.
enum : uint32_t {
  kEntryFrameStyle = 1,
  kEntryFrame = 2,
  kEntryText = 3,
  kEntryFace = 4,
  kEntryLight = 5,
  kEntryDark = 6,
  kEntryShadow = 7,
  kEntryPressedLight = 8,
  kEntryPressedShadow = 9,
  kEntryPressedDark = 10,
};

// Set by moduleInit and cleared by moduleFin; cls() dereferences it without a check, so the module
// must be initialised before any other call.
VS_VMBSS(VmPtr<ButtonClass>) gClass;

ButtonClass& cls() { return *gClass.get(); }
// The word made from moduleInit's address is the class tag written into each record and zeroed on
// destroy.
uint32_t tag() { return joeWord_fromFunction(&joeButton_moduleInit); }

#define FIELD(name) static_cast<int32_t>(offsetof(ButtonRecord, name))
int32_t getInt(int32_t h, int32_t field) { return joeObject_getInt(h, kJoeComponentBaseBytes, tag(), field); }
void setInt(int32_t h, int32_t field, int32_t value) {
  joeObject_setInt(h, kJoeComponentBaseBytes, tag(), field, value);
}

// The key and pointer functions are read from the class record on each call, so a setter below
// changes them for every button at once.
int32_t dispatch(const JoeMessage* m) { return joeClass_dispatch(cls().slots, kJoeButtonSlots, m); }
int32_t activeKey(const JoeKeyRecord* key) { return joeWord_toFunction<JoeKeyHandler>(cls().activeKey)(key); }
int32_t pointer(const JoePointerRecord* p) { return joeWord_toFunction<JoePointerHandler>(cls().pointer)(p); }

// For example, with a 'W' 8 pixels wide and a font 12 high, the minimum is 8+2+3 = 13 by 12+2+3 =
// 17.
void minimumSize(int32_t h, int32_t out[2]) {
  const int32_t font = joeComponent_getFont(h);
  out[0] = joeFont_getCharsWidth(font, &kWidest, 1) + kMargins[1] + kMargins[2];
  out[1] = joeFont_getHeight(font) + kMargins[0] + kMargins[3];
}

// The content's size: text unwrapped, an image or surface as it is.
void contentSize(int32_t h, int32_t out[2]) {
  const int32_t content = getInt(h, FIELD(content));
  switch (getInt(h, FIELD(contentType))) {
    case kJoeButtonImage:
      out[0] = joeImage_getWidth(content);
      out[1] = joeImage_getHeight(content);
      return;
    case kJoeButtonOffScreen:
      out[0] = joeSurface_getWidth(content);
      out[1] = joeSurface_getHeight(content);
      return;
    default:
      // Text, including a button with no content type set otherwise; width -1 leaves it unwrapped.
      joeText_blockSize(joeComponent_getFont(h), content, -1, out);
  }
}

void preferredSize(int32_t h, int32_t out[2]) {
  contentSize(h, out);
  out[0] += kMargins[1] + kMargins[2];
  out[1] += kMargins[0] + kMargins[3];
}

// Only a text button with box flag 0, offered less than its preferred width, is rewrapped;
// everything else keeps its preferred height.
int32_t heightFor(int32_t h, int32_t width) {
  const int32_t preferred = joeComponent_getPreferredHeight(h);
  if (getInt(h, FIELD(contentType)) != kJoeButtonText || joeComponent_getBoxFlag(h) != 0 ||
      width >= joeComponent_getPreferredWidth(h))
    return preferred;
  // A width of 4 or less gives a negative inner width, which is clamped to 0.
  const int32_t inner = width - kMargins[1] - kMargins[2];
  int32_t size[2];
  joeText_blockSize(joeComponent_getFont(h), getInt(h, FIELD(content)), inner > 0 ? inner : 0, size);
  return size[1] + kMargins[0] + kMargins[3];
}

// Normal, or while focused the focused look (pressed or not) when the
// button stands alone or its container is active.
int32_t lookOf(const JoeComponentRecord& record, int32_t pressed) {
  if (record.state < kJoeStateFocused) return 0;
  const int32_t parent = record.parent;
  if (parent != kJoeNoParent && parent != kJoeParentDetached &&
      joeComponent_getState(parent) != kJoeStateActive)
    return 0;
  return pressed != 0 ? 2 : 1;
}

void line(int32_t g, uint32_t argb, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  joeGraphics_setColor(g, argb);
  joeDraw_line(g, x1, y1, x2, y2);
}

// Draws the content aligned inside the content area; text is skipped when its colour is not drawn.
void paintContent(int32_t h, int32_t g, const JoeComponentRecord& record, const JoeRect& area,
                  uint32_t text) {
  const int32_t type = getInt(h, FIELD(contentType));
  const int32_t content = getInt(h, FIELD(content));
  // No string, image or surface: nothing to draw.
  if (content == kJoeNoHandle) return;
  int32_t size[2], at[2];
  if (type == kJoeButtonText) {
    if (!joeLook_drawn(text)) return;
    const int32_t font = static_cast<int32_t>(record.font);
    // With the box flag set text stays unwrapped; otherwise it wraps to the area's width.
    joeText_blockSize(font, content, record.boxFlag != 0 ? -1 : area.width, size);
    joeComponent_align(&record, size[0], size[1], &area.x, at);
    joeGraphics_setFont(g, font);
    joeGraphics_setColor(g, text);
    joeGfx_drawTextBlockAligned(g, content, at[0], at[1], size[0], record.hAlign);
    return;
  }
  contentSize(h, size);
  joeComponent_align(&record, size[0], size[1], &area.x, at);
  if (type == kJoeButtonImage) {
    joeDraw_image(g, content, at[0], at[1], 0);
  } else {
    joeDraw_offScreen(g, content, at[0], at[1], 0);
  }
}

// Copies the component record and unlocks before any drawing, so the handle is not held locked
// while drawing.
void paint(int32_t h, int32_t g) {
  const auto* r = static_cast<const JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
  const JoeComponentRecord record = *r;
  joeHandle_unlock(h);
  const int32_t x = record.x, y = record.y, w = record.width, hh = record.height;
  // Invisible or empty buttons draw nothing.
  if (record.visible == 0 || w < 1 || hh < 1) return;
  const int32_t pressed = getInt(h, FIELD(pressed));
  const ButtonLook& look = cls().looks[lookOf(record, pressed)];
  const auto resolve = [h](const LookColour& c, uint32_t otherwise) {
    return joeLook_resolve(h, c.kind, c.argb, otherwise);
  };
  // Text falls back to the foreground, the frame to the resolved text colour, the face to the
  // background.
  uint32_t text = resolve(look.text, record.foreground);
  const uint32_t frame = resolve(look.frame, text);
  const uint32_t face = resolve(look.face, record.background);
  const uint32_t light = resolve(look.light, record.foreground);
  const uint32_t dark = resolve(look.dark, record.foreground);
  const uint32_t shadow = resolve(look.shadow, record.foreground);
  joeGraphics_setStrokeStyle(g, kJoeStrokeSolid);
  // Light takes the top and left edges, each stopping one pixel short, while dark runs the full
  // bottom and right edges; with w 10, light ends at x+8 and dark owns column x+9.
  if (joeLook_drawn(light)) {
    if (w >= 2) line(g, light, x, y, x + w - 2, y);
    if (hh >= 2) line(g, light, x, y + 1, x, y + hh - 2);
  }
  if (joeLook_drawn(dark)) {
    line(g, dark, x, y + hh - 1, x + w - 1, y + hh - 1);
    line(g, dark, x + w - 1, y, x + w - 1, y + hh - 1);
  }
  // Shadow, face and content need at least 4 pixels each way; smaller buttons show only the outer
  // bevel.
  if (w < 4 || hh < 4) return;
  if (joeLook_drawn(shadow)) {
    // Pressed puts the shadow on the inner top and left, unpressed on the inner bottom and right.
    if (pressed != 0) {
      line(g, shadow, x + 1, y + 1, x + w - 2, y + 1);
      line(g, shadow, x + 1, y + 1, x + 1, y + hh - 2);
    } else {
      line(g, shadow, x + 1, y + hh - 2, x + w - 2, y + hh - 2);
      line(g, shadow, x + w - 2, y + 1, x + w - 2, y + hh - 2);
    }
  }
  // Pressing shifts the face and content one pixel down and right.
  const int32_t d = pressed != 0 ? 1 : 0;
  if (joeLook_drawn(face)) {
    const int32_t box[4] = {x + 1 + d, y + 1 + d, w - 3, hh - 3};
    joeGraphics_setColor(g, face);
    joeDraw_fillRect(g, box);
  }
  // The frame was resolved from the text colour before this, so a disabled button keeps its normal
  // frame colour.
  if (record.state == kJoeStateDisabled) text = kDisabledText;
  JoeRect area;
  joeComponent_getContentRect(&record, &area.x);
  area.x += d;
  area.y += d;
  JoeRect saved;
  // The clip is narrowed to the content area only while the content draws, then restored.
  joeGraphics_getClip(g, &saved.x);
  joeGfx_clipTo(g, &area);
  paintContent(h, g, record, area, text);
  joeGraphics_setClip(g, &saved.x);
  if (look.frameStyle == kFrameNone || !joeLook_drawn(frame)) return;
  // The frame traces the content area, 1 short in width and height so the outline stays inside it;
  // the stroke goes back to solid afterwards.
  const int32_t outline[4] = {area.x, area.y, area.width - 1, area.height - 1};
  joeGraphics_setStrokeStyle(g, look.frameStyle == kFrameDotted ? kJoeStrokeDotted : kJoeStrokeSolid);
  joeGraphics_setColor(g, frame);
  joeDraw_rect(g, outline);
  joeGraphics_setStrokeStyle(g, kJoeStrokeSolid);
}

// A font change recomputes both minimum and preferred sizes; a content change only the preferred
// size; a press change only repaints. Other codes go to the component base handler.
int32_t handler(const JoeMessage* m) {
  const int32_t h = m->component;
  int32_t size[2];
  switch (m->code) {
    case kJoeMsgFont:
      minimumSize(h, size);
      joeComponent_setMinimumSize(h, size[0], size[1]);
      preferredSize(h, size);
      joeComponent_setPreferredSize(h, size[0], size[1]);
      joeComponent_requestRepaint(h);
      return 0;
    case kJoeMsgPaint:
      paint(h, m->args[0]);
      return 0;
    case kJoeMsgPreferredHeightFor:
      return heightFor(h, m->args[0]);
    // Creation and destruction need no button work, so they stop here instead of reaching the base
    // handler.
    case kJoeMsgWidgetCreated:
    case kJoeMsgWidgetDestroying:
      return 0;
    case kJoeMsgTextChanged:
    case kJoeMsgButtonImage:
    case kJoeMsgButtonOffScreen:
      preferredSize(h, size);
      joeComponent_setPreferredSize(h, size[0], size[1]);
      joeComponent_requestRepaint(h);
      return 0;
    case kJoeMsgButtonPressed:
      joeComponent_requestRepaint(h);
      return 0;
    default:
      return joeComponent_baseHandler(m);
  }
}

// Select press sets pressed and posts a value change (1, 0), release clears it and posts (0, 1); a
// release while not pressed posts (0, 0) only in doja style. A press while already pressed does
// nothing.
int32_t keyHandler(const JoeKeyRecord* key) {
  const int32_t h = key->component;
  const int32_t pressed = getInt(h, FIELD(pressed));
  if (key->code == kJoeKeySelect) {
    if (key->type == kJoeKeyPressed && pressed == 0) {
      joeButton_setPressed(h, 1);
      joeEvent_postCode(h, kJoeEventValueChanged, 1, 0);
    } else if (key->type == kJoeKeyReleased && pressed != 0) {
      joeButton_setPressed(h, 0);
      joeEvent_postCode(h, kJoeEventValueChanged, 0, 1);
    } else if (key->type == kJoeKeyReleased && cls().doja != 0) {
      joeEvent_postCode(h, kJoeEventValueChanged, 0, 0);
    }
    return 0;
  }
  // Returns 1 only for a repeated or clicked direction key while the button is pressed.
  const bool direction = key->code >= kJoeKeyLeft && key->code <= kJoeKeyDown;
  const bool repeatedOrClicked = key->type == kJoeKeyRepeated || key->type == kJoeKeyClicked;
  return direction && repeatedOrClicked && pressed != 0 ? 1 : 0;
}

// Stores the new content of its type and tells the class.
void storeContent(int32_t h, int32_t type, int32_t content, int32_t code) {
  const int32_t old = getInt(h, FIELD(content));
  setInt(h, FIELD(content), content);
  setInt(h, FIELD(contentType), type);
  joeComponent_send(h, code, content, old);
}

// Clears content of another type than `type` through its own setter.
void clearOtherThan(int32_t h, int32_t type) {
  const int32_t current = getInt(h, FIELD(contentType));
  if (current == type) return;
  if (current == kJoeButtonText) joeButton_setText(h, nullptr, 0);
  if (current == kJoeButtonImage) joeButton_setImage(h, kJoeNoHandle);
  if (current == kJoeButtonOffScreen) joeButton_setOffScreen(h, kJoeNoHandle);
}

// -1 when the button holds content of another type.
int32_t contentOf(int32_t h, int32_t type) {
  return getInt(h, FIELD(contentType)) == type ? getInt(h, FIELD(content)) : kJoeNoHandle;
}

void requireBool(int32_t value) {
  if (value != 0 && value != 1) joeError_raise(kJoeErrorArgument);
}

void requireKind(uint32_t kind, uint32_t highest) {
  if (kind < kJoeLookLiteral || kind > highest) joeError_raise(kJoeErrorArgument);
}

}  // namespace

// -1 without memory, leaving gClass as it was. An option equal to style_doja turns doja on; null
// options are skipped.
int32_t joeButton_moduleInit(int32_t count, const char* const* options) {
  auto* record = static_cast<ButtonClass*>(joeMem_alloc(sizeof(ButtonClass)));
  if (record == nullptr) return -1;
  joeClass_fillSlots(record->slots, kJoeButtonSlots, &handler);
  record->activeKey = joeWord_fromFunction(&keyHandler);
  record->pointer = joeWord_fromFunction(&joeLeaf_noPointer);
  for (int32_t i = 0; i < kLooks; ++i) record->looks[i] = kDefaultLooks[i];
  record->doja = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (options[i] != nullptr && std::strcmp(options[i], kDojaOption) == 0) record->doja = 1;
  }
  gClass = record;
  return 0;
}

// A second call finds gClass null and frees nothing.
int32_t joeButton_moduleFin() {
  if (gClass) joeMem_free(gClass.get());
  gClass = nullptr;
  return 0;
}

// The starting sizes are set silently before the creation message, so its handler sees them, then
// again through the notifying setters. With no content yet, preferred equals minimum.
int32_t joeButton_create(uint32_t owner) {
  const int32_t h = joeHandle_alloc(sizeof(ButtonRecord));
  if (h == kJoeNoHandle) return kJoeNoHandle;
  auto* record = static_cast<ButtonRecord*>(joeHandle_lock(h));
  joeComponent_initDefault(h, &record->base, &dispatch, &activeKey, &pointer, owner, kJoeKindButton);
  record->tag = tag();
  record->contentType = kJoeButtonText;
  record->content = kJoeNoHandle;
  record->pressed = 0;
  joeHandle_unlock(h);
  joeComponent_setActivateOnFocusSilent(h, 1);
  joeComponent_setMargins(h, kMargins[0], kMargins[1], kMargins[2], kMargins[3]);
  int32_t minimum[2];
  minimumSize(h, minimum);
  joeComponent_setMinimumSizeSilent(h, minimum[0], minimum[1]);
  joeComponent_setPreferredSizeSilent(h, minimum[0], minimum[1]);
  joeComponent_send(h, kJoeMsgWidgetCreated, static_cast<int32_t>(owner));
  joeComponent_setMinimumSize(h, minimum[0], minimum[1]);
  joeComponent_setPreferredSize(h, minimum[0], minimum[1]);
  return h;
}

// The destroying message goes out while the button is whole. Only a text string is destroyed,
// after the unlock; images and surfaces are left to their owners.
void joeButton_destroy(int32_t h) {
  joeComponent_send(h, kJoeMsgWidgetDestroying);
  auto* record = static_cast<ButtonRecord*>(joeObject_lock(h, kJoeComponentBaseBytes, tag()));
  joeComponent_detach(h, &record->base);
  const int32_t text = record->contentType == kJoeButtonText ? record->content : kJoeNoHandle;
  record->content = kJoeNoHandle;
  record->tag = 0;
  joeComponent_unlink(&record->base);
  joeHandle_unlock(h);
  if (text != kJoeNoHandle) joeString_destroy(text);
  joeHandle_free(h);
}

// Null characters or length 0 mean no text. -1 when the string cannot be made, before the new text
// is stored.
int32_t joeButton_setText(int32_t h, const uint16_t* chars, int32_t length) {
  clearOtherThan(h, kJoeButtonText);
  const int32_t text = chars == nullptr || length == 0 ? kJoeNoHandle : joeString_fromChars(chars, length);
  if (text == kJoeNoHandle && chars != nullptr && length != 0) return -1;
  const int32_t old = getInt(h, FIELD(content));
  storeContent(h, kJoeButtonText, text, kJoeMsgTextChanged);
  // The old string is destroyed only after the change message, so handlers receive a handle that
  // still exists.
  if (old != kJoeNoHandle) joeString_destroy(old);
  return 0;
}

void joeButton_setImage(int32_t h, int32_t image) {
  clearOtherThan(h, kJoeButtonImage);
  storeContent(h, kJoeButtonImage, image, kJoeMsgButtonImage);
}

void joeButton_setOffScreen(int32_t h, int32_t surface) {
  clearOtherThan(h, kJoeButtonOffScreen);
  storeContent(h, kJoeButtonOffScreen, surface, kJoeMsgButtonOffScreen);
}

int32_t joeButton_getText(int32_t h) { return contentOf(h, kJoeButtonText); }
int32_t joeButton_getImage(int32_t h) { return contentOf(h, kJoeButtonImage); }
int32_t joeButton_getOffScreen(int32_t h) { return contentOf(h, kJoeButtonOffScreen); }
int32_t joeButton_getContentType(int32_t h) { return getInt(h, FIELD(contentType)); }

// A value other than 0 or 1 raises an argument error; an unchanged value sends nothing.
void joeButton_setPressed(int32_t h, int32_t pressed) {
  requireBool(pressed);
  const int32_t old = getInt(h, FIELD(pressed));
  if (old == pressed) return;
  setInt(h, FIELD(pressed), pressed);
  joeComponent_send(h, kJoeMsgButtonPressed, pressed, old);
}
// Stores without any message, so no repaint is requested.
void joeButton_setPressedSilent(int32_t h, int32_t pressed) {
  requireBool(pressed);
  setInt(h, FIELD(pressed), pressed);
}
int32_t joeButton_getPressed(int32_t h) { return getInt(h, FIELD(pressed)); }
int32_t joeButton_isDoja() { return static_cast<int32_t>(cls().doja); }

void joeButton_setHandler(int32_t slot, JoeClassHandler handler) {
  joeClass_setSlot(cls().slots, kJoeButtonSlots, slot, handler);
}
void joeButton_setActiveKeyHandler(JoeKeyHandler handler) {
  if (handler == nullptr) joeError_raise(kJoeErrorArgument);
  cls().activeKey = joeWord_fromFunction(handler);
}
void joeButton_setPointerHandler(JoePointerHandler handler) {
  if (handler == nullptr) joeError_raise(kJoeErrorArgument);
  cls().pointer = joeWord_fromFunction(handler);
}

// The selector's low byte is the entry, the other bits the looks to change. Entries 1 to 4 may
// touch the focused and pressed looks, 5 to 7 the normal and focused ones, 8 to 10 only the
// pressed one; for example 0x10000 | 8 sets the pressed look's light.
void joeButton_setLook(uint32_t selector, uint32_t kind, uint32_t value) {
  const uint32_t entry = selector & kSelectorEntry;
  const uint32_t bits = selector & ~kSelectorEntry;
  // Which looks the entry may change.
  uint32_t allowed = 0;
  if (entry >= kEntryFrameStyle && entry <= kEntryFace) allowed = kLookBits[1] | kLookBits[2];
  if (entry >= kEntryLight && entry <= kEntryShadow) allowed = kLookBits[0] | kLookBits[1];
  if (entry >= kEntryPressedLight && entry <= kEntryPressedDark) allowed = kLookBits[2];
  if (allowed == 0 || bits == 0 || (bits & ~allowed) != 0) joeError_raise(kJoeErrorArgument);
  if (entry >= kEntryPressedLight && bits != kLookBits[2]) joeError_raise(kJoeErrorArgument);
  if (entry == kEntryFrameStyle) {
    if (value < kFrameDotted || value > kFrameNone) joeError_raise(kJoeErrorArgument);
  } else if (entry == kEntryFrame) {
    // A frame colour may be literal, the foreground or the button text; other entries accept any
    // kind from literal to background.
    if (kind != kJoeLookLiteral && kind != kJoeLookForeground && kind != kJoeLookButtonText)
      joeError_raise(kJoeErrorArgument);
  } else {
    requireKind(kind, kJoeLookBackground);
  }
  for (int32_t i = 0; i < kLooks; ++i) {
    if ((bits & kLookBits[i]) == 0) continue;
    ButtonLook& look = cls().looks[i];
    // Indexed by entry; slots 0 and 1 are never used as colours, entry 1 being the frame style.
    // Entry 9, for instance, reaches the shadow.
    LookColour* colours[] = {nullptr,    nullptr,      &look.frame, &look.text,   &look.face, &look.light,
                             &look.dark, &look.shadow, &look.light, &look.shadow, &look.dark};
    if (entry == kEntryFrameStyle) {
      look.frameStyle = value;
    } else {
      *colours[entry] = {kind, value};
    }
  }
}
#undef FIELD
