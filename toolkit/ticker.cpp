// The ticker (see ticker.h).
#include "toolkit/ticker.h"

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/drawing.h"
#include "toolkit/joe_defs.h"
#include "toolkit/leaf.h"
#include "toolkit/object.h"
#include "toolkit/service.h"
#include "toolkit/text_layout.h"

namespace {

// The leaf record followed by the ticker's two words. The static_assert ties offset to the first
// byte after the leaf record and the total size to 120 bytes.
struct TickerRecord {
  JoeLeafRecord leaf;
  int32_t offset;
  int32_t direction;
};
static_assert(sizeof(TickerRecord) == 120 && offsetof(TickerRecord, offset) == kJoeLeafBytes);

// The handler slots are followed by the frame's look, which joeLeaf_setLook updates and paint
// resolves.
struct TickerClass {
  uint32_t slots[kJoeTickerSlots];
  uint32_t frame[2];  // colour kind, fixed colour
};
// Ties the slot count to the last ticker message code, so the two must change together or the
// build fails.
static_assert(kJoeTickerSlots == kJoeMsgTickerDirection + 1);

constexpr uint32_t kDefaultFrame = 0xFF000000;
// Pixels between each edge and the content. The leaf insets, sizes and runWidth all use it.
constexpr int32_t kInset = 2;

// The byte offset of a record field, as the int the leaf word accessors take.
#define FIELD(name) static_cast<int32_t>(offsetof(TickerRecord, name))

// Set by joeTicker_moduleInit and cleared by joeTicker_moduleFin. dispatch, paint, setHandler and
// setLook dereference it, so they need the module initialised first.
VS_VMBSS(VmPtr<TickerClass>) gClass;

// Every ticker's messages go through the shared class slots, so a handler set with
// joeTicker_setHandler applies to all tickers.
int32_t dispatch(const JoeMessage* m) { return joeClass_dispatch(gClass.get()->slots, kJoeTickerSlots, m); }

// One line of text plus the insets, minimum and preferred alike.
void sizes(int32_t h, int32_t minimum[2], int32_t preferred[2]) {
  int32_t text[2];
  joeText_size(joeComponent_getFont(h), joeTicker_getText(h), text);
  minimum[0] = preferred[0] = text[0] + 2 * kInset;
  minimum[1] = preferred[1] = text[1] + 2 * kInset;
}

// Input mode 1 makes the text move right (direction 1); any other mode makes it move left (0).
int32_t modeDirection() { return joeComponent_getInputMode() == 1 ? 1 : 0; }

// Uses the silent setters, so no offset or direction message is sent from here.
void start(int32_t h) {
  joeTicker_setOffsetSilent(h, 0);
  joeTicker_setDirectionSilent(h, modeDirection());
}

// The descriptor passed to every leaf call here. Its record size makes room for offset and
// direction.
constexpr JoeLeafClass kLeaf = {&dispatch,
                                &joeTicker_moduleInit,
                                kJoeKindTicker,
                                sizeof(TickerRecord),
                                {kInset, kInset, kInset, kInset},
                                &sizes,
                                &start};

// Measured fresh on each call, so a new text or font is reflected at the next tick or restart.
int32_t textWidth(int32_t h) { return joeText_width(joeComponent_getFont(h), joeTicker_getText(h)); }
// The width the text runs through: the component's less its insets.
int32_t runWidth(int32_t h) { return joeComponent_getWidth(h) - 2 * kInset; }

// Direction 1 starts with the text just off the left edge; direction 0 starts with it at the left
// edge. The notifying setter sends the offset message, which asks for a repaint.
void restart(int32_t h) { joeTicker_setOffset(h, joeTicker_getDirection(h) == 1 ? -textWidth(h) : 0); }

// The step is half a font height, rounded down, so a font 1 high never moves the text. Example:
// height 16, text 100 wide, run 60, direction 0: the offset goes 0, -8, and so on to -104, which
// is below -100, so it comes round to 60.
void tick(int32_t h) {
  const int32_t step = joeFont_getHeight(joeComponent_getFont(h)) / 2;
  const int32_t width = textWidth(h);
  int32_t offset = joeTicker_getOffset(h);
  if (joeTicker_getDirection(h) == 0) {
    offset -= step;
    if (offset < -width) offset = runWidth(h);
  } else {
    offset += step;
    if (offset > runWidth(h)) offset = -width;
  }
  joeTicker_setOffset(h, offset);
}

// Frame, background inside it, the text at its offset clipped to the
// content rectangle.
void paint(int32_t h, int32_t g) {
  // The record is copied and the handle unlocked before any drawing, so no graphics call runs with
  // the handle locked.
  const auto* r = static_cast<const JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
  const JoeComponentRecord record = *r;
  joeHandle_unlock(h);
  const int32_t x = record.x, y = record.y, w = record.width, hh = record.height;
  // Nothing is drawn for an invisible component or an empty rectangle.
  if (record.visible == 0 || w < 1 || hh < 1) return;
  const TickerClass& cls = *gClass.get();
  const uint32_t frame = joeLook_resolve(h, cls.frame[0], cls.frame[1], cls.frame[1]);
  if (joeLook_drawn(frame)) {
    const int32_t outline[4] = {x, y, w - 1, hh - 1};
    joeGraphics_setStrokeStyle(g, kJoeStrokeSolid);
    joeGraphics_setColor(g, frame);
    joeDraw_rect(g, outline);
  }
  // A component 2 or fewer wide or high has no room inside the 1-pixel frame, so the background
  // and text are skipped.
  if (w <= 2 || hh <= 2) return;
  if (joeLook_drawn(record.background)) {
    const int32_t inner[4] = {x + 1, y + 1, w - 2, hh - 2};
    joeGraphics_setColor(g, record.background);
    joeDraw_fillRect(g, inner);
  }
  const int32_t text = joeTicker_getText(h);
  if (!joeLook_drawn(record.foreground)) return;
  const int32_t font = static_cast<int32_t>(record.font);
  JoeRect content;
  joeComponent_getContentRect(&record, &content.x);
  int32_t size[2], at[2];
  joeText_size(font, text, size);
  // Only the vertical position at[1] is used. The horizontal one is replaced by the ticker's
  // offset from the content's left edge.
  joeComponent_align(&record, size[0], size[1], &content.x, at);
  JoeRect saved;
  // The caller's clip is saved and restored, so text running past the content edges is cut off
  // without changing the clip for later painting.
  joeGraphics_getClip(g, &saved.x);
  joeGfx_clipTo(g, &content);
  joeGraphics_setFont(g, font);
  joeGraphics_setColor(g, record.foreground);
  joeGfx_drawString(g, text, content.x + joeTicker_getOffset(h), at[1]);
  joeGraphics_setClip(g, &saved.x);
}

int32_t handler(const JoeMessage* m) {
  const int32_t h = m->component;
  switch (m->code) {
    case kJoeMsgFont:
    case kJoeMsgTextChanged:
      // restart comes before the resize, so a new text or font begins a fresh run.
      restart(h);
      joeLeaf_resize(&kLeaf, h);
      joeComponent_requestRepaint(h);
      return 0;
    case kJoeMsgPaint:
      paint(h, m->args[0]);
      return 0;
    case kJoeMsgInputModeChanged:
      // The base handler still sees the mode change. Returning 1 here differs from the 0 of the
      // other handled cases.
      joeTicker_setDirection(h, modeDirection());
      joeComponent_baseHandler(m);
      return 1;
    case kJoeMsgWidgetCreated:
    case kJoeMsgWidgetDestroying:
    // A direction change needs no action; the next tick reads it.
    case kJoeMsgTickerDirection:
      return 0;
    case kJoeMsgTickerTick:
      tick(h);
      return 0;
    case kJoeMsgTickerOffset:
      // A changed offset only needs a repaint, whether it came from a tick or a setter.
      joeComponent_requestRepaint(h);
      return 0;
    default:
      return joeComponent_baseHandler(m);
  }
}

// Writes and sends (new, old) only when the value changes, so setting the same value again sends
// nothing.
void notify(int32_t h, int32_t field, int32_t code, int32_t value) {
  const int32_t old = joeLeaf_getWord(&kLeaf, h, field);
  if (old == value) return;
  joeLeaf_setWord(&kLeaf, h, field, value);
  joeComponent_send(h, code, value, old);
}

void requireDirection(int32_t direction) {
  if (direction != 0 && direction != 1) joeError_raise(kJoeErrorArgument);
}

}  // namespace

int32_t joeTicker_moduleInit(int32_t, const char* const*) {
  // Returns -1 without memory. Otherwise every slot starts with this file's handler and the frame
  // with the default fixed colour.
  auto* cls = static_cast<TickerClass*>(joeMem_alloc(sizeof(TickerClass)));
  if (cls == nullptr) return -1;
  joeClass_fillSlots(cls->slots, kJoeTickerSlots, &handler);
  cls->frame[0] = kJoeLookLiteral;
  cls->frame[1] = kDefaultFrame;
  gClass = cls;
  return 0;
}

int32_t joeTicker_moduleFin() {
  // The pointer is cleared after freeing, so a second call frees nothing.
  if (gClass) joeMem_free(gClass.get());
  gClass = nullptr;
  return 0;
}

int32_t joeTicker_create(uint32_t owner) { return joeLeaf_create(&kLeaf, owner); }
void joeTicker_destroy(int32_t h) { joeLeaf_destroy(&kLeaf, h); }
int32_t joeTicker_setText(int32_t h, const uint16_t* chars, int32_t length) {
  return joeLeaf_setText(&kLeaf, h, chars, length);
}
int32_t joeTicker_getText(int32_t h) { return joeLeaf_getText(&kLeaf, h); }
// The tick is sent as a message, so a handler replaced in its slot sees it before tick runs.
void joeTicker_tick(int32_t h) { joeComponent_send(h, kJoeMsgTickerTick); }

void joeTicker_setOffset(int32_t h, int32_t offset) { notify(h, FIELD(offset), kJoeMsgTickerOffset, offset); }
void joeTicker_setOffsetSilent(int32_t h, int32_t offset) {
  // Writes the word with no message, and so with no repaint request.
  joeLeaf_setWord(&kLeaf, h, FIELD(offset), offset);
}
int32_t joeTicker_getOffset(int32_t h) { return joeLeaf_getWord(&kLeaf, h, FIELD(offset)); }

void joeTicker_setDirection(int32_t h, int32_t direction) {
  requireDirection(direction);
  notify(h, FIELD(direction), kJoeMsgTickerDirection, direction);
}
// Checked like the notifying setter, but with no message sent.
void joeTicker_setDirectionSilent(int32_t h, int32_t direction) {
  requireDirection(direction);
  joeLeaf_setWord(&kLeaf, h, FIELD(direction), direction);
}
int32_t joeTicker_getDirection(int32_t h) { return joeLeaf_getWord(&kLeaf, h, FIELD(direction)); }

void joeTicker_setHandler(int32_t slot, JoeClassHandler handler) {
  joeClass_setSlot(gClass.get()->slots, kJoeTickerSlots, slot, handler);
}

void joeTicker_setLook(int32_t kind, int32_t colourKind, uint32_t colour) {
  joeLeaf_setLook(gClass.get()->frame, kind, colourKind, colour);
}
#undef FIELD
