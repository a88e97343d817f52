// The gauge (see gauge.h).
#include "toolkit/gauge.h"

#include <algorithm>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/drawing.h"
#include "toolkit/joe_defs.h"
#include "toolkit/leaf.h"
#include "toolkit/object.h"
#include "toolkit/service.h"

namespace {

// The gauge's own fields follow the component base. By the asserts, value at 112 is two words past
// tag, so the base is 104 bytes and the whole record is 124.
struct GaugeRecord {
  JoeComponentRecord base;
  // Set to tag() at creation and cleared at destruction. Every field read or write passes tag()
  // along with the base size.
  uint32_t tag;
  int32_t mode;
  int32_t value;
  int32_t maximum;
  int32_t step;
};
static_assert(sizeof(GaugeRecord) == 124 && offsetof(GaugeRecord, tag) == kJoeComponentBaseBytes);
static_assert(offsetof(GaugeRecord, value) == 112 && offsetof(GaugeRecord, step) == 120);

// kind goes to joeLook_resolve along with argb and a fallback colour.
struct LookColour {
  uint32_t kind;
  uint32_t argb;
};
// Outer frame, inner frame, bar, fill: the look selector's entries 1 to 4.
constexpr int32_t kEntries = 4;
enum : int32_t { kOuter = 0, kInner = 1, kBar = 2, kFill = 3 };
// The look row is picked by the component's state. paint falls back to the normal state outside 0
// to 3.
constexpr int32_t kLooks = 4;  // one per component state

// One class record is shared by every gauge, so the setters below change all gauges, existing ones
// included.
struct GaugeClass {
  uint32_t slots[kJoeGaugeSlots];
  uint32_t keyFilter;
  uint32_t activeKey;
  uint32_t pointer;
  LookColour looks[kLooks][kEntries];
};
static_assert(kJoeGaugeSlots == kJoeMsgGaugeIdle + 1);

// Rows 0 and 1 have an outer colour whose top byte is 0, so no outer frame is drawn. Rows 2 and 3
// draw both frames in opaque black.
constexpr LookColour kDefaultLooks[kLooks][kEntries] = {
    {{1, 0x00000000}, {1, 0xFF000000}, {2, 0}, {3, 0}},
    {{1, 0x00000000}, {1, 0xFF000000}, {2, 0}, {3, 0}},
    {{1, 0xFF000000}, {1, 0xFF000000}, {2, 0}, {3, 0}},
    {{1, 0xFF000000}, {1, 0xFF000000}, {2, 0}, {3, 0}},
};
// The state bits of the look selector, and those the bar and fill allow
// (state 1 keeps its bar and fill).
constexpr uint32_t kSelectorEntry = 0xFF;
// A look selector has the entry 1 to 4 in its low byte and states in bits 8 to 11. For example,
// 0x503 names the bar of states 0 and 2.
constexpr uint32_t kStateBits[kLooks] = {0x100, 0x200, 0x400, 0x800};
constexpr uint32_t kFrameStates = 0xF00;
// 0xD00 is 0x100 | 0x400 | 0x800: every state but 1.
constexpr uint32_t kBarStates = 0xD00;

constexpr int32_t kMargin = 2;
constexpr int32_t kBarHeight = 12;
// The preferred width is min(max(maximum, 70), screen width) + 4. A maximum of 10 gives 74; a
// maximum of 500 on a 176-wide screen gives 180.
constexpr int32_t kNarrowest = 70;  // the preferred width of a small maximum
constexpr int32_t kRunningMaximum = 10;
// From this maximum on the bar goes in sixteenths of it.
constexpr int32_t kCoarseMaximum = 0x8000000;
constexpr int32_t kCoarseSteps = 16;

// Null before init and after fin. cls() dereferences it without a check.
VS_VMBSS(VmPtr<GaugeClass>) gClass;

GaugeClass& cls() { return *gClass.get(); }
uint32_t tag() { return joeWord_fromFunction(&joeGauge_moduleInit); }

#define FIELD(name) static_cast<int32_t>(offsetof(GaugeRecord, name))
// Offsets count from the record's start; the base size and tag go along with each access.
int32_t getInt(int32_t h, int32_t field) { return joeObject_getInt(h, kJoeComponentBaseBytes, tag(), field); }
void setInt(int32_t h, int32_t field, int32_t value) {
  joeObject_setInt(h, kJoeComponentBaseBytes, tag(), field, value);
}
// Sends nothing when the value is unchanged. The message carries the new value, then the old.
void notify(int32_t h, int32_t field, int32_t code, int32_t value) {
  const int32_t old = getInt(h, field);
  if (old == value) return;
  setInt(h, field, value);
  joeComponent_send(h, code, value, old);
}

// Each forwarder reads the class record at call time, so a handler set later reaches gauges
// created earlier.
int32_t dispatch(const JoeMessage* m) { return joeClass_dispatch(cls().slots, kJoeGaugeSlots, m); }
int32_t keyFilter(const JoeKeyRecord* key) { return joeWord_toFunction<JoeKeyHandler>(cls().keyFilter)(key); }
int32_t activeKey(const JoeKeyRecord* key) { return joeWord_toFunction<JoeKeyHandler>(cls().activeKey)(key); }
int32_t pointer(const JoePointerRecord* p) { return joeWord_toFunction<JoePointerHandler>(cls().pointer)(p); }

void preferredSize(int32_t h, int32_t out[2]) {
  const int32_t across =
      std::min(std::max(getInt(h, FIELD(maximum)), kNarrowest), joeScreen_getWidth()) + 2 * kMargin;
  // A sum below 1 is reported as 0.
  out[0] = across < 1 ? 0 : across;
  // Always 16: the bar plus a margin above and below.
  out[1] = 2 * kMargin + kBarHeight;
}

void paint(int32_t h, int32_t g) {
  // The record is copied and the handle unlocked before any drawing, so no lock is held across the
  // drawing calls.
  const auto* r = static_cast<const JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
  const JoeComponentRecord record = *r;
  joeHandle_unlock(h);
  const int32_t x = record.x, y = record.y, w = record.width, hh = record.height;
  if (record.visible == 0 || w < 1 || hh < 1) return;
  const int32_t state = record.state >= 0 && record.state < kLooks ? record.state : kJoeStateNormal;
  const LookColour* look = cls().looks[state];
  // The bar falls back to the component's foreground and the fill to its background.
  const uint32_t bar = joeLook_resolve(h, look[kBar].kind, look[kBar].argb, record.foreground);
  const uint32_t fill = joeLook_resolve(h, look[kFill].kind, look[kFill].argb, record.background);
  const auto frame = [&](const LookColour& c) {
    // A frame entry may name the bar or fill kind. Its fallback is then the bar or fill colour
    // resolved above, which is why setLook lets frames go up to kJoeLookGaugeFill.
    const uint32_t other = c.kind == kJoeLookGaugeBar ? bar : c.kind == kJoeLookGaugeFill ? fill : c.argb;
    return joeLook_resolve(h, c.kind, c.argb, other);
  };
  const uint32_t outer = frame(look[kOuter]);
  const uint32_t inner = frame(look[kInner]);
  joeGraphics_setStrokeStyle(g, kJoeStrokeSolid);
  if (joeLook_drawn(outer)) {
    const int32_t outline[4] = {x, y, w - 1, hh - 1};
    joeGraphics_setColor(g, outer);
    joeDraw_rect(g, outline);
  }
  // A gauge 2 pixels or less across has room for the outer frame only.
  if (w <= 2 || hh <= 2) return;
  if (joeLook_drawn(inner)) {
    const int32_t outline[4] = {x + 1, y + 1, w - 3, hh - 3};
    joeGraphics_setColor(g, inner);
    joeDraw_rect(g, outline);
  }
  int32_t content[4];
  joeComponent_getContentRect(&record, content);
  if (joeLook_drawn(fill)) {
    joeGraphics_setColor(g, fill);
    joeDraw_fillRect(g, content);
  }
  if (content[2] < 1 || content[3] < 1 || !joeLook_drawn(bar)) return;
  // maximum is at least 1, since create sets 1 and both setters reject smaller values, so the
  // division in joeGauge_barLength has a nonzero divisor.
  const int32_t length = joeGauge_barLength(getInt(h, FIELD(value)), getInt(h, FIELD(maximum)), content[2]);
  if (length < 1) return;
  // In pointer input mode the bar grows from the right. With content x 2, width 100 and length 30,
  // it starts at 72.
  const int32_t from = joeComponent_getInputMode() == 1 ? content[0] + content[2] - length : content[0];
  const int32_t box[4] = {from, content[1], length, content[3]};
  joeGraphics_setColor(g, bar);
  joeDraw_fillRect(g, box);
}

int32_t handler(const JoeMessage* m) {
  const int32_t h = m->component;
  switch (m->code) {
    case kJoeMsgPaint:
      paint(h, m->args[0]);
      return 0;
    case kJoeMsgWidgetCreated:
    case kJoeMsgWidgetDestroying:
    case kJoeMsgGaugeIdle:
      return 0;
    case kJoeMsgGaugeMode:
      // Entering running mode forces the maximum to 10. Leaving it does not restore the earlier
      // maximum.
      if (m->args[0] == kJoeGaugeRunning) joeGauge_setMaxValue(h, kRunningMaximum);
      return 0;
    case kJoeMsgGaugeValue:
      joeComponent_requestRepaint(h);
      return 0;
    // A new maximum changes the preferred width, so the size is set again before the repaint.
    case kJoeMsgGaugeMaximum: {
      int32_t size[2];
      preferredSize(h, size);
      joeComponent_setPreferredSize(h, size[0], size[1]);
      joeComponent_requestRepaint(h);
      return 0;
    }
    // Wraps around: increment at the maximum goes to 0, and decrement at 0 goes to the maximum.
    case kJoeMsgGaugeIncrement: {
      const int32_t value = getInt(h, FIELD(value));
      joeGauge_setValue(h, value < getInt(h, FIELD(maximum)) ? value + 1 : 0);
      return 0;
    }
    case kJoeMsgGaugeDecrement: {
      const int32_t value = getInt(h, FIELD(value));
      joeGauge_setValue(h, value > 0 ? value - 1 : getInt(h, FIELD(maximum)));
      return 0;
    }
    default:
      return joeComponent_baseHandler(m);
  }
}

// Left lowers the value and right raises it, the other way round in
// pointer input mode; each change is posted. Select ends the activity.
int32_t keyHandler(const JoeKeyRecord* key) {
  const int32_t h = key->component;
  // Only repeats and clicks count; presses and releases pass through unhandled.
  if (key->type != kJoeKeyRepeated && key->type != kJoeKeyClicked) return 0;
  if (key->code == kJoeKeyLeft || key->code == kJoeKeyRight) {
    // Right raises unless pointer input mode is on. There left raises and right lowers.
    const bool raise = (key->code == kJoeKeyRight) != (joeComponent_getInputMode() == 1);
    const int32_t value = getInt(h, FIELD(value));
    // Clamped to 0 and the maximum. At a bound the value is unchanged and nothing is posted, but
    // the key is still consumed.
    const int32_t next = raise ? std::min(value + 1, getInt(h, FIELD(maximum))) : std::max(value - 1, 0);
    if (next != value) {
      joeGauge_setValue(h, next);
      // The event carries the new value, then the old.
      joeEvent_postCode(h, kJoeEventValueChanged, next, value);
    }
    return 1;
  }
  // Returns 0, so the select click stays unconsumed after the state change.
  if (key->type == kJoeKeyClicked && key->code == kJoeKeySelect) joeComponent_setState(h, kJoeStateFocused);
  return 0;
}

void step(int32_t h, int32_t code, int32_t argument) {
  // The stepping calls work in running mode only.
  if (getInt(h, FIELD(mode)) != kJoeGaugeRunning) joeError_raise(kJoeErrorState);
  const int32_t previous = getInt(h, FIELD(step));
  // Unlike notify, the message is sent even when the argument equals the previous one.
  setInt(h, FIELD(step), argument);
  joeComponent_send(h, code, argument, previous);
}

void requireFunction(const void* function) {
  if (function == nullptr) joeError_raise(kJoeErrorArgument);
}

}  // namespace

// value 3, maximum 10, width 100 gives 30. For value 2^27 and maximum 2^28, maximum / 16 = 2^24
// and the quotient is 8, so the length is 8 * 100 / 16 = 50.
int32_t joeGauge_barLength(int32_t value, int32_t maximum, int32_t width) {
  // The product of a large value and a full screen's width passes 2^31
  // from maxima of about 9,000,000: it is taken in 64 bits.
  int64_t length;
  if (maximum < kCoarseMaximum) {
    length = static_cast<int64_t>(value) * width / maximum;
  } else {
    // Integer division in both steps, so above the threshold the bar moves in sixteen steps.
    length = static_cast<int64_t>(value / (maximum / kCoarseSteps)) * width / kCoarseSteps;
  }
  // Any positive value shows at least one pixel.
  if (value > 0 && length < 1) length = 1;
  // A full bar is kept for value == maximum; any lower value that reaches the width is cut to
  // width - 1.
  if (length >= width) length = value < maximum ? width - 1 : width;
  return static_cast<int32_t>(length);
}

int32_t joeGauge_moduleInit(int32_t, const char* const*) {
  // On allocation failure the module init reports -1 and gClass stays as it was.
  auto* record = static_cast<GaugeClass*>(joeMem_alloc(sizeof(GaugeClass)));
  if (record == nullptr) return -1;
  // Every slot gets the gauge handler, which passes codes it does not know to the component base
  // handler.
  joeClass_fillSlots(record->slots, kJoeGaugeSlots, &handler);
  record->keyFilter = joeWord_fromFunction(&joeComponent_defaultKeyFilter);
  record->activeKey = joeWord_fromFunction(&keyHandler);
  record->pointer = joeWord_fromFunction(&joeLeaf_noPointer);
  for (int32_t i = 0; i < kLooks; ++i)
    for (int32_t j = 0; j < kEntries; ++j) record->looks[i][j] = kDefaultLooks[i][j];
  gClass = record;
  return 0;
}

int32_t joeGauge_moduleFin() {
  if (gClass) joeMem_free(gClass.get());
  gClass = nullptr;
  return 0;
}

int32_t joeGauge_create(uint32_t owner) {
  const int32_t h = joeHandle_alloc(sizeof(GaugeRecord));
  if (h == kJoeNoHandle) return kJoeNoHandle;
  auto* record = static_cast<GaugeRecord*>(joeHandle_lock(h));
  joeComponent_init(h, &record->base, &dispatch, &keyFilter, &activeKey, &pointer, owner, kJoeKindGauge);
  record->tag = tag();
  record->mode = kJoeGaugeInteractive;
  record->value = 0;
  // Starts at 1 so the bar length never divides by zero.
  record->maximum = 1;
  record->step = 0;
  joeHandle_unlock(h);
  // The content rectangle used by paint is the bounds less these 2-pixel margins.
  joeComponent_setMargins(h, kMargin, kMargin, kMargin, kMargin);
  // 16 by 16. With maximum 1 the preferred size is 74 by 16 on a screen at least 70 wide.
  const int32_t minimum[2] = {2 * kMargin + kBarHeight, 2 * kMargin + kBarHeight};
  int32_t preferred[2];
  preferredSize(h, preferred);
  // Sizes are set silently before the created message and set again with notification after it.
  joeComponent_setMinimumSizeSilent(h, minimum[0], minimum[1]);
  joeComponent_setPreferredSizeSilent(h, preferred[0], preferred[1]);
  joeComponent_send(h, kJoeMsgWidgetCreated, static_cast<int32_t>(owner));
  joeComponent_setPreferredSize(h, preferred[0], preferred[1]);
  joeComponent_setMinimumSize(h, minimum[0], minimum[1]);
  return h;
}

void joeGauge_destroy(int32_t h) {
  // Sent while the record is still intact, before it is detached and freed.
  joeComponent_send(h, kJoeMsgWidgetDestroying);
  auto* record = static_cast<GaugeRecord*>(joeObject_lock(h, kJoeComponentBaseBytes, tag()));
  joeComponent_detach(h, &record->base);
  record->tag = 0;
  joeComponent_unlink(&record->base);
  joeHandle_unlock(h);
  joeHandle_free(h);
}

void joeGauge_setMode(int32_t h, int32_t mode) {
  // Any other mode raises the argument error.
  if (mode != kJoeGaugeInteractive && mode != kJoeGaugeRunning) joeError_raise(kJoeErrorArgument);
  notify(h, FIELD(mode), kJoeMsgGaugeMode, mode);
}
int32_t joeGauge_getMode(int32_t h) { return getInt(h, FIELD(mode)); }

void joeGauge_setValue(int32_t h, int32_t value) {
  if (value < 0) joeError_raise(kJoeErrorArgument);
  // Negative values raise and larger ones are clamped to the maximum. A message is sent only on a
  // change.
  notify(h, FIELD(value), kJoeMsgGaugeValue, std::min(value, getInt(h, FIELD(maximum))));
}
// No message, so no repaint.
void joeGauge_setValueSilent(int32_t h, int32_t value) {
  if (value < 0) joeError_raise(kJoeErrorArgument);
  setInt(h, FIELD(value), std::min(value, getInt(h, FIELD(maximum))));
}
int32_t joeGauge_getValue(int32_t h) { return getInt(h, FIELD(value)); }

void joeGauge_setMaxValue(int32_t h, int32_t maximum) {
  if (maximum < 1) joeError_raise(kJoeErrorArgument);
  notify(h, FIELD(maximum), kJoeMsgGaugeMaximum, maximum);
  // Shrinking the maximum sends its message first, then pulls the value down with a value message
  // of its own.
  if (getInt(h, FIELD(value)) > maximum) joeGauge_setValue(h, maximum);
}
void joeGauge_setMaxValueSilent(int32_t h, int32_t maximum) {
  if (maximum < 1) joeError_raise(kJoeErrorArgument);
  setInt(h, FIELD(maximum), maximum);
  // The silent form clamps the value directly, with no message.
  if (getInt(h, FIELD(value)) > maximum) setInt(h, FIELD(value), maximum);
}
int32_t joeGauge_getMaxValue(int32_t h) { return getInt(h, FIELD(maximum)); }

// All three raise the state error unless the gauge is in running mode.
void joeGauge_increment(int32_t h, int32_t argument) { step(h, kJoeMsgGaugeIncrement, argument); }
void joeGauge_decrement(int32_t h, int32_t argument) { step(h, kJoeMsgGaugeDecrement, argument); }
void joeGauge_idle(int32_t h, int32_t argument) { step(h, kJoeMsgGaugeIdle, argument); }
int32_t joeGauge_getStepArgument(int32_t h) { return getInt(h, FIELD(step)); }

void joeGauge_setHandler(int32_t slot, JoeClassHandler handler) {
  joeClass_setSlot(cls().slots, kJoeGaugeSlots, slot, handler);
}
void joeGauge_setKeyFilter(JoeKeyHandler filter) {
  // A null function raises the argument error. The new one applies to every gauge.
  requireFunction(reinterpret_cast<const void*>(filter));
  cls().keyFilter = joeWord_fromFunction(filter);
}
void joeGauge_setActiveKeyHandler(JoeKeyHandler handler) {
  requireFunction(reinterpret_cast<const void*>(handler));
  cls().activeKey = joeWord_fromFunction(handler);
}
void joeGauge_setPointerHandler(JoePointerHandler handler) {
  requireFunction(reinterpret_cast<const void*>(handler));
  cls().pointer = joeWord_fromFunction(handler);
}

// For example, 0x201 sets the outer frame of state 1. 0x203 raises, since the bar is not allowed
// in state 1, as does any selector with no state bits.
void joeGauge_setLook(uint32_t selector, uint32_t kind, uint32_t colour) {
  const uint32_t entry = selector & kSelectorEntry;
  const uint32_t states = selector & ~kSelectorEntry;
  const bool frame = entry == 1 || entry == 2;
  const bool barOrFill = entry == 3 || entry == 4;
  const uint32_t allowed = frame ? kFrameStates : kBarStates;
  // Frames accept kinds up to kJoeLookGaugeFill, since paint resolves them against the bar and
  // fill. The bar and fill accept kinds up to kJoeLookBackground.
  const uint32_t highest = frame ? kJoeLookGaugeFill : kJoeLookBackground;
  if ((!frame && !barOrFill) || states == 0 || (states & ~allowed) != 0 || kind < kJoeLookLiteral ||
      kind > highest)
    joeError_raise(kJoeErrorArgument);
  for (int32_t i = 0; i < kLooks; ++i) {
    // Entries 1 to 4 map to indices 0 to 3.
    if ((states & kStateBits[i]) != 0) cls().looks[i][entry - 1] = {kind, colour};
  }
}
#undef FIELD
