// The component base (see component.h).
#include "toolkit/component.h"

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/container.h"
#include "toolkit/joe_defs.h"
#include "toolkit/object.h"
#include "toolkit/service.h"

namespace {

// The module's defaults block (a pointer block of the memory service).
struct JoeComponentDefaults {
  // The default font handle. moduleInit refuses 0 and kJoeNoHandle, and every new component starts
  // with this font.
  int32_t font;
  // Holds 0 or 1. A component created while it is 1 starts with hOverflow 1.
  int32_t inputMode;
  // The default words. The indices kDefaultBackground and kDefaultForeground seed a new
  // component's colours, and the setter and getter check the index range.
  uint32_t values[kJoeDefaultValues];
  // The ends of the creation-order list of all initialised components, linked through each
  // record's previous and next. Both are kJoeNoHandle when the list is empty.
  int32_t head;
  int32_t tail;
};
// Two ints, six words and two more ints make 4 + 4 + 24 + 4 + 4 = 40 bytes.
static_assert(sizeof(JoeComponentDefaults) == 40);

constexpr uint32_t kDefaultValues[kJoeDefaultValues] = {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF,
                                                        0xFF000000, 0xFF000000, 0xFF000000};
// Indices into values for the colours a new component starts with.
constexpr int32_t kDefaultBackground = 0;
constexpr int32_t kDefaultForeground = 1;

// Null before moduleInit and after moduleFin. defaults() dereferences it directly, so every
// function that uses it needs the module initialised.
VS_VMBSS(VmPtr<JoeComponentDefaults>) gDefaults;

JoeComponentDefaults& defaults() { return *gDefaults.get(); }

#define FIELD(name) static_cast<int32_t>(offsetof(JoeComponentRecord, name))

// Field accessors at base offset 0 under the component tag, for any handle whose record begins
// with the component base.
int32_t getInt(int32_t h, int32_t field) { return joeObject_getInt(h, 0, joeComponent_tag(), field); }
uint32_t getWord(int32_t h, int32_t field) { return joeObject_getWord(h, 0, joeComponent_tag(), field); }
int32_t getByte(int32_t h, int32_t field) { return joeObject_getByte(h, 0, joeComponent_tag(), field); }
void setInt(int32_t h, int32_t field, int32_t value) {
  joeObject_setInt(h, 0, joeComponent_tag(), field, value);
}
void setByte(int32_t h, int32_t field, int32_t value) {
  joeObject_setByte(h, 0, joeComponent_tag(), field, static_cast<uint8_t>(value));
}

// Stores the value and tells the class when it changed.
void notifyInt(int32_t h, int32_t field, int32_t code, int32_t value) {
  // A message (new, old) is sent only on a change: setting state 2 over 2 sends nothing, and
  // setting it over 1 sends (2, 1).
  const int32_t old = getInt(h, field);
  if (old == value) return;
  setInt(h, field, value);
  joeComponent_send(h, code, value, old);
}
void notifyByte(int32_t h, int32_t field, int32_t code, int32_t value) {
  // The byte-field form of notifyInt, sending the same (new, old) message.
  const int32_t old = getByte(h, field);
  if (old == value) return;
  setByte(h, field, value);
  joeComponent_send(h, code, value, old);
}
// Treats field and field + 4 as one pair, such as x and y. Either half changing stores both and
// sends (first, second, oldFirst, oldSecond): moving (10, 20) to (10, 30) sends (10, 30, 10, 20).
void notifyPair(int32_t h, int32_t field, int32_t code, int32_t first, int32_t second) {
  const int32_t oldFirst = getInt(h, field);
  const int32_t oldSecond = getInt(h, field + 4);
  if (oldFirst == first && oldSecond == second) return;
  joeObject_setPair(h, 0, joeComponent_tag(), field, first, second);
  joeComponent_send(h, code, first, second, oldFirst, oldSecond);
}

void requireBool(int32_t value) {
  // Anything other than 0 or 1 raises the argument error.
  if (value != 0 && value != 1) joeError_raise(kJoeErrorArgument);
}
void requireSize(int32_t width, int32_t height) {
  // Zero sizes are allowed; only negative ones raise.
  if (width < 0 || height < 0) joeError_raise(kJoeErrorArgument);
}
void requireAlign(int32_t align) {
  // Valid alignments run from 0 up to kJoeAlignLimit - 1.
  if (align < 0 || align >= kJoeAlignLimit) joeError_raise(kJoeErrorHandle);
}

// A component's neighbour link.
void setLink(int32_t h, int32_t field, int32_t value) { setInt(h, field, value); }

// One axis of the alignment: `overflow` when the box does not fit.
int32_t alignAxis(int32_t start, int32_t space, int32_t size, int32_t align, int32_t overflow) {
  // When the box does not fit, overflow 1 puts its end at the space's end, 2 centres it, and any
  // other value keeps the start. With start 10, space 30 and size 40 these give 0, 5 or 10.
  if (space < size) {
    if (overflow == 1) return start + space - size;
    if (overflow == 2) return start + (space - size) / 2;
    return start;
  }
  // When the box fits, align 1 puts it at the start, 2 at the end, and other values centre it.
  // With start 10, space 100 and size 40 these give 10, 70 or 40.
  if (align == 1) return start;
  if (align == 2) return start + space - size;
  return start + (space - size) / 2;
}

}  // namespace

// A record holds this word in its tag while it is a live component; unlink clears it to 0.
uint32_t joeComponent_tag() { return joeWord_fromFunction(&joeComponent_moduleInit); }

int32_t joeComponent_moduleInit(int32_t, const char* const*) {
  auto* block = static_cast<JoeComponentDefaults*>(joeMem_alloc(sizeof(JoeComponentDefaults)));
  if (block == nullptr) return -1;
  block->font = joeFont_getDefault();
  // A default font of 0 or kJoeNoHandle also fails init, and the block is freed so nothing stays
  // allocated.
  if (block->font == 0 || block->font == kJoeNoHandle) {
    joeMem_free(block);
    return -1;
  }
  block->inputMode = 0;
  for (int32_t i = 0; i < kJoeDefaultValues; ++i) block->values[i] = kDefaultValues[i];
  // The component list starts empty.
  block->head = kJoeNoHandle;
  block->tail = kJoeNoHandle;
  gDefaults = block;
  return 0;
}

int32_t joeComponent_moduleFin() {
  if (gDefaults) joeMem_free(gDefaults.get());
  gDefaults = nullptr;
  return 0;
}

int32_t joeComponent_getDefaultFont() { return defaults().font; }

void joeComponent_setInputMode(int32_t mode) {
  // Only 0 or 1 is accepted. It affects components created afterwards; existing ones learn of it
  // only through broadcastInputMode.
  requireBool(mode);
  defaults().inputMode = mode;
}
int32_t joeComponent_getInputMode() { return defaults().inputMode; }

void joeComponent_setDefault(int32_t index, uint32_t value) {
  // Both accessors raise the argument error for an index outside the six values.
  if (index < 0 || index >= kJoeDefaultValues) joeError_raise(kJoeErrorArgument);
  defaults().values[index] = value;
}
uint32_t joeComponent_getDefault(int32_t index) {
  if (index < 0 || index >= kJoeDefaultValues) joeError_raise(kJoeErrorArgument);
  return defaults().values[index];
}

void joeComponent_broadcastInputMode() {
  // Walks the list from head in creation order, reading each next link after that component's
  // messages. A component is sent InputModeApplied only when its InputModeChanged handler returned
  // 1.
  for (int32_t h = defaults().head; h != kJoeNoHandle; h = getInt(h, FIELD(next))) {
    if (joeComponent_send(h, kJoeMsgInputModeChanged) == 1) joeComponent_send(h, kJoeMsgInputModeApplied);
  }
}

int32_t joeComponent_listHead() { return defaults().head; }
int32_t joeComponent_listTail() { return defaults().tail; }

int32_t joeComponent_init(int32_t handle, JoeComponentRecord* record, JoeClassHandler classHandler,
                          JoeKeyHandler keyFilter, JoeKeyHandler activeKeyHandler,
                          JoePointerHandler pointerHandler, uint32_t owner, int32_t kind) {
  JoeComponentDefaults& d = defaults();
  *record = JoeComponentRecord{};
  record->tag = joeComponent_tag();
  record->previous = kJoeNoHandle;
  record->next = kJoeNoHandle;
  record->classHandler = joeWord_fromFunction(classHandler);
  record->keyFilter = joeWord_fromFunction(keyFilter);
  record->activeKeyHandler = joeWord_fromFunction(activeKeyHandler);
  record->pointerHandler = joeWord_fromFunction(pointerHandler);
  record->owner = owner;
  record->kind = static_cast<uint8_t>(kind);
  record->parent = kJoeNoParent;
  // Colours and font are copied from the defaults block at creation, so later changes to the
  // defaults do not reach this component.
  record->foreground = d.values[kDefaultForeground];
  record->background = d.values[kDefaultBackground];
  record->visible = 1;
  record->state = kJoeStateNormal;
  record->font = static_cast<uint32_t>(d.font);
  // Input mode 1 gives horizontal overflow 1, which puts the end of content too wide for its space
  // at the space's end (see alignAxis).
  record->hOverflow = d.inputMode == 1 ? 1 : 0;

  // Appends the handle at the tail by linking the old tail's next to it. A head with no tail
  // breaks the list invariant and raises the state error.
  if (d.tail != kJoeNoHandle) {
    setLink(d.tail, FIELD(next), handle);
    record->previous = d.tail;
  } else if (d.head != kJoeNoHandle) {
    joeError_raise(kJoeErrorState);
  } else {
    d.head = handle;
  }
  d.tail = handle;
  // Returns 1 whenever it returns at all.
  return 1;
}

int32_t joeComponent_initDefault(int32_t handle, JoeComponentRecord* record, JoeClassHandler classHandler,
                                 JoeKeyHandler activeKeyHandler, JoePointerHandler pointerHandler,
                                 uint32_t owner, int32_t kind) {
  // The same as init, with the default key filter that reacts only to select.
  return joeComponent_init(handle, record, classHandler, &joeComponent_defaultKeyFilter, activeKeyHandler,
                           pointerHandler, owner, kind);
}

int32_t joeComponent_defaultKeyFilter(const JoeKeyRecord* key) {
  // Only a clicked select asks for activation. Every other key gets 0, which neither consumes it
  // nor activates.
  return key->type == kJoeKeyClicked && key->code == kJoeKeySelect ? kJoeFilterActivate : 0;
}

int32_t joeComponent_defaultActiveKey(const JoeKeyRecord* key) {
  // joeComponent_key calls this for active components. A clicked select on one that does not
  // activate on focus drops it back to focused; the handler returns 0 in every case.
  if (key->type == kJoeKeyClicked && key->code == kJoeKeySelect &&
      joeComponent_getActivateOnFocus(key->component) == 0) {
    joeComponent_setState(key->component, kJoeStateFocused);
  }
  return 0;
}

void joeComponent_detach(int32_t handle, JoeComponentRecord* record) {
  // Only a container holds children: a component with no parent, or one
  // of another class, has nothing to leave.
  const int32_t parent = record->parent;
  // A missing, detached or non-container parent is skipped. Otherwise the first child slot holding
  // the handle is removed and the scan stops.
  if (parent == kJoeNoParent || parent == kJoeParentDetached || !joeContainer_is(parent)) return;
  for (int32_t i = 0; i < joeContainer_count(parent); ++i) {
    if (joeContainer_childAt(parent, i) == handle) {
      joeContainer_remove(parent, i);
      return;
    }
  }
}

void joeComponent_unlink(JoeComponentRecord* record) {
  JoeComponentDefaults& d = defaults();
  // Links the neighbours past the record, or moves the head or tail when the record sat at an end.
  // Unlinking the only component leaves both ends kJoeNoHandle.
  if (record->previous != kJoeNoHandle) {
    setLink(record->previous, FIELD(next), record->next);
  } else {
    d.head = record->next;
  }
  if (record->next != kJoeNoHandle) {
    setLink(record->next, FIELD(previous), record->previous);
  } else {
    d.tail = record->previous;
  }
  record->tag = 0;
}

void joeComponent_setLocation(int32_t h, int32_t x, int32_t y) {
  // Any coordinates are accepted, negative ones included.
  notifyPair(h, FIELD(x), kJoeMsgLocation, x, y);
}
void joeComponent_setSize(int32_t h, int32_t width, int32_t height) {
  // The check raises before anything is stored, so a bad size leaves the old one in place.
  requireSize(width, height);
  notifyPair(h, FIELD(width), kJoeMsgSize, width, height);
}
void joeComponent_setForeground(int32_t h, uint32_t argb) {
  notifyInt(h, FIELD(foreground), kJoeMsgForeground, static_cast<int32_t>(argb));
}
void joeComponent_setBackground(int32_t h, uint32_t argb) {
  notifyInt(h, FIELD(background), kJoeMsgBackground, static_cast<int32_t>(argb));
}
void joeComponent_setVisible(int32_t h, int32_t visible) {
  requireBool(visible);
  notifyByte(h, FIELD(visible), kJoeMsgVisible, visible);
}
// State takes any value. From kJoeStateActive up, joeComponent_key routes keys to the active
// handler.
void joeComponent_setState(int32_t h, int32_t state) { notifyInt(h, FIELD(state), kJoeMsgState, state); }
void joeComponent_setFont(int32_t h, int32_t font) {
  // kJoeNoHandle is refused; other values are stored as given.
  if (font == kJoeNoHandle) joeError_raise(kJoeErrorHandle);
  notifyInt(h, FIELD(font), kJoeMsgFont, font);
}
void joeComponent_setHAlign(int32_t h, int32_t align) {
  requireAlign(align);
  notifyByte(h, FIELD(hAlign), kJoeMsgHAlign, align);
}
void joeComponent_setVAlign(int32_t h, int32_t align) {
  requireAlign(align);
  notifyByte(h, FIELD(vAlign), kJoeMsgVAlign, align);
}
void joeComponent_setHOverflow(int32_t h, int32_t align) {
  // No range check is made here. alignAxis treats 1 and 2 as its overflow modes, and any other
  // value keeps the start.
  notifyByte(h, FIELD(hOverflow), kJoeMsgHOverflow, static_cast<uint8_t>(align));
}
void joeComponent_setVOverflow(int32_t h, int32_t align) {
  notifyByte(h, FIELD(vOverflow), kJoeMsgVOverflow, static_cast<uint8_t>(align));
}
void joeComponent_setPreferredSize(int32_t h, int32_t width, int32_t height) {
  requireSize(width, height);
  notifyPair(h, FIELD(preferredWidth), kJoeMsgPreferredSize, width, height);
}
void joeComponent_setMinimumSize(int32_t h, int32_t width, int32_t height) {
  requireSize(width, height);
  notifyPair(h, FIELD(minimumWidth), kJoeMsgMinimumSize, width, height);
}
void joeComponent_setActivateOnFocus(int32_t h, int32_t on) {
  requireBool(on);
  notifyByte(h, FIELD(activateOnFocus), kJoeMsgActivateOnFocus, on);
}
void joeComponent_setBoxFlag(int32_t h, int32_t on) {
  requireBool(on);
  notifyByte(h, FIELD(boxFlag), kJoeMsgBoxFlag, on);
}

void joeComponent_setMargins(int32_t h, int32_t top, int32_t left, int32_t right, int32_t bottom) {
  // All four margins are checked, each from 0 to kJoeMarginLimit, before any is stored, so a bad
  // one changes nothing. No message is sent.
  const int32_t margins[4] = {top, left, right, bottom};
  for (const int32_t m : margins) {
    if (m < 0 || m > kJoeMarginLimit) joeError_raise(kJoeErrorArgument);
  }
  auto* record = static_cast<JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
  for (int32_t i = 0; i < 4; ++i) record->margins[i] = static_cast<uint8_t>(margins[i]);
  joeHandle_unlock(h);
}
void joeComponent_setActivateOnFocusSilent(int32_t h, int32_t on) {
  // The silent setters store without sending a message, so the class hears nothing.
  joeObject_setBool(h, 0, joeComponent_tag(), FIELD(activateOnFocus), on);
}
void joeComponent_setPreferredSizeSilent(int32_t h, int32_t width, int32_t height) {
  requireSize(width, height);
  joeObject_setPair(h, 0, joeComponent_tag(), FIELD(preferredWidth), width, height);
}
void joeComponent_setMinimumSizeSilent(int32_t h, int32_t width, int32_t height) {
  requireSize(width, height);
  joeObject_setPair(h, 0, joeComponent_tag(), FIELD(minimumWidth), width, height);
}
void joeComponent_setParent(int32_t h, int32_t parent) {
  // A parent can be set only over kJoeNoParent. Setting kJoeNoParent itself always succeeds and
  // clears the link.
  if (parent != kJoeNoParent && getInt(h, FIELD(parent)) != kJoeNoParent) joeError_raise(kJoeErrorState);
  setInt(h, FIELD(parent), parent);
}
void joeComponent_setEventHook(int32_t h, JoeEventHook hook) {
  joeObject_setWord(h, 0, joeComponent_tag(), FIELD(eventHook), joeWord_fromFunction(hook));
}
void joeComponent_setEditing(int32_t h, int32_t on) {
  joeObject_setBool(h, 0, joeComponent_tag(), FIELD(editing), on);
}

int32_t joeComponent_getX(int32_t h) { return getInt(h, FIELD(x)); }
int32_t joeComponent_getY(int32_t h) { return getInt(h, FIELD(y)); }
int32_t joeComponent_getWidth(int32_t h) { return getInt(h, FIELD(width)); }
int32_t joeComponent_getHeight(int32_t h) { return getInt(h, FIELD(height)); }
uint32_t joeComponent_getForeground(int32_t h) { return getWord(h, FIELD(foreground)); }
uint32_t joeComponent_getBackground(int32_t h) { return getWord(h, FIELD(background)); }
int32_t joeComponent_getVisible(int32_t h) { return getByte(h, FIELD(visible)); }
int32_t joeComponent_getState(int32_t h) { return getInt(h, FIELD(state)); }
int32_t joeComponent_getFont(int32_t h) { return getInt(h, FIELD(font)); }
int32_t joeComponent_getHAlign(int32_t h) { return getByte(h, FIELD(hAlign)); }
int32_t joeComponent_getVAlign(int32_t h) { return getByte(h, FIELD(vAlign)); }
int32_t joeComponent_getHOverflow(int32_t h) { return getByte(h, FIELD(hOverflow)); }
int32_t joeComponent_getVOverflow(int32_t h) { return getByte(h, FIELD(vOverflow)); }
int32_t joeComponent_getActivateOnFocus(int32_t h) { return getByte(h, FIELD(activateOnFocus)); }
int32_t joeComponent_getBoxFlag(int32_t h) { return getByte(h, FIELD(boxFlag)); }
int32_t joeComponent_isEditing(int32_t h) { return getByte(h, FIELD(editing)); }
int32_t joeComponent_getKind(int32_t h) { return getByte(h, FIELD(kind)); }
uint32_t joeComponent_getOwner(int32_t h) { return getWord(h, FIELD(owner)); }
int32_t joeComponent_getParent(int32_t h) { return getInt(h, FIELD(parent)); }
JoeEventHook joeComponent_getEventHook(int32_t h) {
  return joeWord_toFunction<JoeEventHook>(getWord(h, FIELD(eventHook)));
}
void joeComponent_getMargins(int32_t h, int32_t out[4]) {
  const auto* record = static_cast<const JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
  // Fills out as top, left, right, bottom.
  for (int32_t i = 0; i < 4; ++i) out[i] = record->margins[i];
  joeHandle_unlock(h);
}
// These ask the class by message instead of reading the stored fields, so the result is whatever
// the class handler returns.
int32_t joeComponent_getPreferredWidth(int32_t h) { return joeComponent_send(h, kJoeMsgPreferredWidth); }
int32_t joeComponent_getPreferredHeight(int32_t h) { return joeComponent_send(h, kJoeMsgPreferredHeight); }
int32_t joeComponent_getMinimumWidth(int32_t h) { return joeComponent_send(h, kJoeMsgMinimumWidth); }
int32_t joeComponent_getMinimumHeight(int32_t h) { return joeComponent_send(h, kJoeMsgMinimumHeight); }
int32_t joeComponent_getPreferredWidthFor(int32_t h, int32_t height) {
  // A negative constraint raises before the class is asked.
  if (height < 0) joeError_raise(kJoeErrorArgument);
  return joeComponent_send(h, kJoeMsgPreferredWidthFor, height);
}
int32_t joeComponent_getPreferredHeightFor(int32_t h, int32_t width) {
  if (width < 0) joeError_raise(kJoeErrorArgument);
  return joeComponent_send(h, kJoeMsgPreferredHeightFor, width);
}

void joeComponent_show(int32_t h, int32_t graphics) {
  // Showing a shown component does nothing. The flag is set before Show is sent, so the handler
  // already sees the component shown, which the command menu needs when it requests a repaint.
  if (getByte(h, FIELD(shown)) != 0) return;
  setByte(h, FIELD(shown), 1);
  joeComponent_send(h, kJoeMsgShow, graphics);
}
void joeComponent_hide(int32_t h) {
  // Hiding likewise clears the flag before Hide is sent, and does nothing when the component is
  // already hidden.
  if (getByte(h, FIELD(shown)) == 0) return;
  setByte(h, FIELD(shown), 0);
  joeComponent_send(h, kJoeMsgHide);
}
void joeComponent_paint(int32_t h, int32_t graphics) {
  // Hidden components get PaintHidden instead of Paint, with the same graphics argument.
  joeComponent_send(h, joeComponent_isShown(h) ? kJoeMsgPaint : kJoeMsgPaintHidden, graphics);
}
int32_t joeComponent_isShown(int32_t h) { return getByte(h, FIELD(shown)); }

void joeComponent_requestRepaint(int32_t h) {
  // A repaint event is posted only for shown components; hidden ones post nothing.
  if (joeComponent_isShown(h)) joeEvent_postCode(h, kJoeEventRepaint);
}

void joeComponent_getContentRect(const JoeComponentRecord* record, int32_t out[4]) {
  const int32_t top = record->margins[0], left = record->margins[1];
  const int32_t right = record->margins[2], bottom = record->margins[3];
  // The content rectangle lies inside the margins, with width and height clamped at 0. With x 0,
  // width 240 and side margins of 12, it has x 12 and width 216; margins summing past the width
  // give width 0.
  out[0] = record->x + left;
  out[1] = record->y + top;
  out[2] = record->width - left - right > 0 ? record->width - left - right : 0;
  out[3] = record->height - top - bottom > 0 ? record->height - top - bottom : 0;
}

void joeComponent_align(const JoeComponentRecord* record, int32_t w, int32_t h, const int32_t area[4],
                        int32_t out[2]) {
  // Each axis is aligned on its own, with its own align and overflow bytes.
  out[0] = alignAxis(area[0], area[2], w, record->hAlign, record->hOverflow);
  out[1] = alignAxis(area[1], area[3], h, record->vAlign, record->vOverflow);
}

int32_t joeComponent_key(const JoeKeyRecord* key) {
  const int32_t h = key->component;
  // State and handler words are read under the lock, and the handle is unlocked before any handler
  // runs, since setState below locks it again.
  const auto* record = static_cast<const JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
  const int32_t state = record->state;
  const uint32_t filter = record->keyFilter;
  const uint32_t active = record->activeKeyHandler;
  joeHandle_unlock(h);
  // From kJoeStateActive up, the filter is skipped and the active handler's result is returned as
  // it is.
  if (state >= kJoeStateActive) return joeWord_toFunction<JoeKeyHandler>(active)(key);
  const int32_t result = joeWord_toFunction<JoeKeyHandler>(filter)(key);
  // A consumed filter result returns 1. Activate moves the state to active and returns 0, so the
  // activating key itself is not reported as handled; anything else returns 0.
  if (result == kJoeFilterConsumed) return 1;
  if (result == kJoeFilterActivate) joeComponent_setState(h, kJoeStateActive);
  return 0;
}

int32_t joeComponent_pointer(const JoePointerRecord* pointer) {
  // The handler word is read through the tagged accessor and called once that accessor has
  // returned.
  const uint32_t handler = getWord(pointer->component, FIELD(pointerHandler));
  return joeWord_toFunction<JoePointerHandler>(handler)(pointer);
}
#undef FIELD
