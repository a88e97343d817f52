// The alert (see alert.h).
#include "toolkit/alert.h"

#include <algorithm>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/container.h"
#include "toolkit/drawing.h"
#include "toolkit/joe_defs.h"
#include "toolkit/leaf.h"
#include "toolkit/object.h"
#include "toolkit/service.h"
#include "toolkit/string.h"
#include "toolkit/text_layout.h"
#include "toolkit/title.h"

namespace {

// The alert's handle record. The container record comes first, then the class key, then the
// alert's own fields. These are read and written only by byte offset through getInt and setInt.
struct AlertRecord {
  JoeContainerRecord container;
  uint32_t classKey;
  int32_t type;
  int32_t clientWidth, clientHeight;
  int32_t viewportWidth, viewportHeight;
  int32_t viewX, viewY;
  int32_t pictureKind;
  int32_t picture;
  int32_t pictureX, pictureY;
  int32_t message;
  int32_t messageX, messageY;
  int32_t messageWidth, messageHeight;
};
// Pins the size and the offsets that FIELD hands to getInt and setInt. A change to the container's
// size or to the field order then fails to compile instead of silently moving fields.
static_assert(sizeof(AlertRecord) == 188 && offsetof(AlertRecord, classKey) == kJoeContainerBytes);
static_assert(offsetof(AlertRecord, viewX) == 144 && offsetof(AlertRecord, pictureKind) == 152);
static_assert(offsetof(AlertRecord, message) == 168 && offsetof(AlertRecord, messageHeight) == 184);

// The class record shared by every alert. It holds one handler slot for each message code up to
// the last alert query, and the key and pointer hooks stored as words. moduleInit allocates it and
// moduleFin frees it.
struct AlertClass {
  uint32_t slots[kJoeAlertSlots];
  uint32_t keyHook;
  uint32_t pointerHook;
};
static_assert(kJoeAlertSlots == kJoeMsgAlertViewY + 1);

// A zeroed record starts with kPictureImage as its kind.
enum : int32_t { kPictureImage = 0, kPictureOffScreen = 1 };

// Set by moduleInit; cls() dereferences it, so every alert call needs the module initialised
// first.
VS_VMBSS(VmPtr<AlertClass>) gClass;

AlertClass& cls() { return *gClass.get(); }
// The word of moduleInit's address serves as the alert class key. create stores it in classKey,
// and getInt and setInt pass it with kJoeContainerBytes, the offset where the record keeps it.
uint32_t key() { return joeWord_fromFunction(&joeAlert_moduleInit); }

// Offsets count from the record's start, container included, so viewY is 144.
#define FIELD(name) static_cast<int32_t>(offsetof(AlertRecord, name))
int32_t getInt(int32_t h, int32_t field) { return joeObject_getInt(h, kJoeContainerBytes, key(), field); }
void setInt(int32_t h, int32_t field, int32_t value) {
  joeObject_setInt(h, kJoeContainerBytes, key(), field, value);
}
void addInt(int32_t h, int32_t field, int32_t delta) { setInt(h, field, getInt(h, field) + delta); }

// The hooks call whatever words the class record holds at call time, so a hook set later applies
// to alerts that already exist.
int32_t dispatch(const JoeMessage* m) { return joeClass_dispatch(cls().slots, kJoeAlertSlots, m); }
int32_t keyHook(const JoeKeyRecord* k) { return joeWord_toFunction<JoeKeyHandler>(cls().keyHook)(k); }
int32_t pointerHook(const JoePointerRecord* p) {
  return joeWord_toFunction<JoePointerHandler>(cls().pointerHook)(p);
}

// An index of -1 from the container, meaning no child of that kind, maps to kJoeNoHandle.
int32_t childOfKind(int32_t h, int32_t kind) {
  const int32_t index = joeContainer_indexOfKind(h, kind);
  return index < 0 ? kJoeNoHandle : joeContainer_childAt(h, index);
}

// A child's events are answered here: its repaint request repaints the
// alert.
int32_t childHook(JoeResponseHandler handler, const JoeEvent* event) {
  // A child's repaint first repaints its parent, the alert. The event is then copied into a
  // JoeEventRecord for the handler, and 1 is returned in every case.
  if (event->code == kJoeEventRepaint) joeComponent_requestRepaint(joeComponent_getParent(event->target));
  const JoeEventRecord record = {event->code,
                                 event->target,
                                 event->type,
                                 {event->params[0], event->params[1], event->params[2], event->params[3]}};
  handler(&record);
  return 1;
}

// Takes the child out of the alert and clears its hook.
void release(int32_t h, int32_t child) {
  // Only the first matching child is removed. The hook is cleared even when the child was not
  // found in the alert.
  if (child == kJoeNoHandle) return;
  for (int32_t i = 0; i < joeContainer_count(h); ++i) {
    if (joeContainer_childAt(h, i) == child) {
      joeContainer_remove(h, i);
      break;
    }
  }
  joeComponent_setEventHook(child, nullptr);
}

// With a client height of 300 and a viewport of 200 the view can go down to 100; content shorter
// than the viewport gives 0.
int32_t highestView(int32_t h) {
  return std::max(getInt(h, FIELD(clientHeight)) - getInt(h, FIELD(viewportHeight)), 0);
}

// Moves the view by d within 0..highest; the content moves the other way.
void scroll(int32_t h, int32_t d) {
  // Example: viewY 90, highest 100 and d +20 give next 100 and e 10. The picture, message and
  // gauge move up 10; the ticker and title stay, being above the scrolled area. When e is 0,
  // nothing is set or repainted.
  const int32_t view = getInt(h, FIELD(viewY));
  const int32_t next = std::clamp(view + d, 0, highestView(h));
  const int32_t e = next - view;
  if (e == 0) return;
  setInt(h, FIELD(viewY), next);
  addInt(h, FIELD(pictureY), -e);
  addInt(h, FIELD(messageY), -e);
  const int32_t gauge = childOfKind(h, kJoeKindGauge);
  if (gauge != kJoeNoHandle)
    joeComponent_setLocation(gauge, joeComponent_getX(gauge), joeComponent_getY(gauge) - e);
  joeComponent_requestRepaint(h);
}

// Ticker and title stacked at the top of the content rectangle: the
// bottom of the stack.
int32_t stackChild(int32_t child, int32_t x, int32_t top, int32_t width) {
  // An absent child leaves top as it was, so the next child stacks at the same place.
  if (child == kJoeNoHandle) return top;
  const int32_t height = joeComponent_getPreferredHeightFor(child, width);
  joeComponent_setLocation(child, x, top);
  joeComponent_setSize(child, width, height);
  return top + height;
}

// Both sizes are 0 without a picture. The stored kind picks the image or the off-screen getters.
void pictureSize(int32_t h, int32_t out[2]) {
  const int32_t picture = getInt(h, FIELD(picture));
  out[0] = out[1] = 0;
  if (picture == kJoeNoHandle) return;
  if (getInt(h, FIELD(pictureKind)) == kPictureImage) {
    out[0] = joeImage_getWidth(picture);
    out[1] = joeImage_getHeight(picture);
  } else {
    out[0] = joeSurface_getWidth(picture);
    out[1] = joeSurface_getHeight(picture);
  }
}

void layout(int32_t h) {
  int32_t content[4];
  // The content rectangle and font are read under the lock, and the lock is released before any
  // other component call.
  const auto* r = static_cast<const JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
  joeComponent_getContentRect(r, content);
  const int32_t font = static_cast<int32_t>(r->font);
  joeHandle_unlock(h);
  const int32_t x = content[0], w = content[2];
  const bool pointerMode = joeComponent_getInputMode() == 1;
  int32_t top = content[1];
  top = stackChild(childOfKind(h, kJoeKindTicker), x, top, w);
  top = stackChild(childOfKind(h, kJoeKindTitle), x, top, w);
  setInt(h, FIELD(clientWidth), w);
  setInt(h, FIELD(viewportWidth), w);
  // The viewport is the content height left below the ticker and title.
  setInt(h, FIELD(viewportHeight), content[3] - (top - content[1]));

  // Content starts viewY above the viewport's top, so a re-layout keeps the current scroll: with
  // top 40 and viewY 30 the picture goes at 10.
  int32_t at = top - getInt(h, FIELD(viewY));
  int32_t picture[2];
  pictureSize(h, picture);
  // Centred horizontally: a width of 240 and a picture 100 wide place it at x + 70.
  setInt(h, FIELD(pictureX), x + (w - picture[0]) / 2);
  setInt(h, FIELD(pictureY), at);
  at += picture[1];

  const int32_t message = getInt(h, FIELD(message));
  int32_t text[2] = {0, 0};
  if (message != kJoeNoHandle) joeText_blockSize(font, message, w, text);
  setInt(h, FIELD(messageWidth), text[0]);
  setInt(h, FIELD(messageHeight), text[1]);
  // In pointer mode (input mode 1) the message and the gauge are right-aligned; otherwise they are
  // left-aligned.
  setInt(h, FIELD(messageX), pointerMode ? x + w - text[0] : x);
  setInt(h, FIELD(messageY), at);
  at += text[1];

  const int32_t gauge = childOfKind(h, kJoeKindGauge);
  if (gauge != kJoeNoHandle) {
    // The gauge is no wider than the content and takes its preferred height for that width.
    const int32_t gw = std::min(joeComponent_getPreferredWidth(gauge), w);
    const int32_t gh = joeComponent_getPreferredHeightFor(gauge, gw);
    joeComponent_setLocation(gauge, pointerMode ? x + w - gw : x, at);
    joeComponent_setSize(gauge, gw, gh);
    at += gh;
  }
  // Undoes the viewY offset to get the content's own height. Example: at starts at 10, and a
  // picture of 50, message of 120 and gauge of 30 take it to 210, so clientHeight is 210 - (40 -
  // 30) = 200.
  setInt(h, FIELD(clientHeight), at - (top - getInt(h, FIELD(viewY))));
  // Clamps viewY into the new range. If the content shrank, the view moves back and the content
  // shifts with it.
  scroll(h, 0);
}

void moveContent(const JoeMessage* m) {
  const int32_t h = m->component;
  // The move is the difference between the first and the second coordinate pair of the message.
  // The picture, the message and every child shift by it, keeping their place in the alert.
  const int32_t dx = m->args[0] - m->args[2], dy = m->args[1] - m->args[3];
  addInt(h, FIELD(pictureX), dx);
  addInt(h, FIELD(pictureY), dy);
  addInt(h, FIELD(messageX), dx);
  addInt(h, FIELD(messageY), dy);
  for (int32_t i = 0; i < joeContainer_count(h); ++i) {
    const int32_t child = joeContainer_childAt(h, i);
    joeComponent_setLocation(child, joeComponent_getX(child) + dx, joeComponent_getY(child) + dy);
  }
}

void paint(int32_t h, int32_t g) {
  const auto* r = static_cast<const JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
  // Copied so the lock is released before any drawing.
  const JoeComponentRecord record = *r;
  joeHandle_unlock(h);
  if (joeLook_drawn(record.background)) {
    const int32_t all[4] = {record.x, record.y, record.width, record.height};
    joeGraphics_setColor(g, record.background);
    joeDraw_fillRect(g, all);
  }
  JoeRect content, saved;
  // The picture and message are clipped to the content rectangle. The caller's clip is restored
  // before the children paint.
  joeComponent_getContentRect(&record, &content.x);
  joeGraphics_getClip(g, &saved.x);
  joeGfx_clipTo(g, &content);
  const int32_t picture = getInt(h, FIELD(picture));
  if (picture != kJoeNoHandle) {
    const int32_t px = getInt(h, FIELD(pictureX)), py = getInt(h, FIELD(pictureY));
    if (getInt(h, FIELD(pictureKind)) == kPictureImage) {
      joeDraw_image(g, picture, px, py, 0);
    } else {
      joeDraw_offScreen(g, picture, px, py, 0);
    }
  }
  const int32_t message = getInt(h, FIELD(message));
  if (message != kJoeNoHandle && joeLook_drawn(record.foreground)) {
    joeGraphics_setFont(g, static_cast<int32_t>(record.font));
    joeGraphics_setColor(g, record.foreground);
    joeGfx_drawTextBlock(g, message, getInt(h, FIELD(messageX)), getInt(h, FIELD(messageY)),
                         getInt(h, FIELD(messageWidth)));
  }
  joeGraphics_setClip(g, &saved.x);
  joeContainer_paintChildren(h, g);
  const int32_t view = getInt(h, FIELD(viewY));
  // The more-above bit is set when the view is scrolled down; the more-below bit is set while the
  // view is short of highestView.
  const int32_t mask = (view > 0 ? kJoeAlertMoreAbove : 0) | (view < highestView(h) ? kJoeAlertMoreBelow : 0);
  joeSoftkey_op4(0);
  joeSoftkey_op2(mask);
}

// Size and input-mode changes re-lay out the alert, and a move shifts its content. Each of these
// then also goes through the container's default. The alert notifications end here with 0, and the
// queries answer from the record's fields.
int32_t handler(const JoeMessage* m) {
  const int32_t h = m->component;
  switch (m->code) {
    case kJoeMsgLocation:
      moveContent(m);
      return joeContainer_innerDefault(m);
    case kJoeMsgSize:
      layout(h);
      return joeContainer_innerDefault(m);
    case kJoeMsgPaint:
      paint(h, m->args[0]);
      return 0;
    case kJoeMsgInputModeChanged:
      layout(h);
      // The default's answer is dropped: this message answers 1.
      joeContainer_innerDefault(m);
      return 1;
    // Answering 0 accepts. setType treats a nonzero answer to kJoeMsgAlertType as a refusal and
    // restores the old type.
    case kJoeMsgAlertCreated:
    case kJoeMsgAlertDestroying:
    case kJoeMsgAlertType:
    case kJoeMsgAlertTitle:
      return 0;
    case kJoeMsgAlertMessage:
      joeComponent_requestRepaint(h);
      return 0;
    case kJoeMsgAlertViewportWidth:
      return getInt(h, FIELD(viewportWidth));
    case kJoeMsgAlertViewportHeight:
      return getInt(h, FIELD(viewportHeight));
    case kJoeMsgAlertClientWidth:
      return getInt(h, FIELD(clientWidth));
    case kJoeMsgAlertClientHeight:
      return getInt(h, FIELD(clientHeight));
    case kJoeMsgAlertViewX:
      return getInt(h, FIELD(viewX));
    case kJoeMsgAlertViewY:
      return getInt(h, FIELD(viewY));
    default:
      return joeContainer_innerDefault(m);
  }
}

// Up and down, repeated or clicked, scroll the content.
int32_t keyHandler(const JoeKeyRecord* k) {
  // Presses and releases are ignored, and 0 is returned in every case.
  if (k->type != kJoeKeyRepeated && k->type != kJoeKeyClicked) return 0;
  if (k->code == kJoeKeyUp) scroll(k->component, -kJoeAlertScrollStep);
  if (k->code == kJoeKeyDown) scroll(k->component, kJoeAlertScrollStep);
  return 0;
}

// Replaces the child of the kind by `child`, at `index` (-1: last).
int32_t setChild(int32_t h, int32_t kind, int32_t child, int32_t index, int32_t code) {
  // Setting the child already present does nothing and sends no notification.
  const int32_t old = childOfKind(h, kind);
  if (child == old) return 0;
  if (child != kJoeNoHandle && joeComponent_getKind(child) != kind) joeError_raise(kJoeErrorArgument);
  // The old child leaves, with its hook cleared, before the new one goes in. The notification
  // carries the new child and the old one.
  release(h, old);
  if (child != kJoeNoHandle) {
    // An index below 0 appends the child after every other child.
    if (joeContainer_insert(h, index < 0 ? joeContainer_count(h) : index, child) != 0) return -1;
    joeComponent_setEventHook(child, &childHook);
  }
  layout(h);
  joeComponent_send(h, code, child, old);
  return 0;
}

// A picture of the kind; one of the other kind is cleared first.
void setPicture(int32_t h, int32_t kind, int32_t picture, int32_t code) {
  const int32_t currentKind = getInt(h, FIELD(pictureKind));
  const int32_t current = getInt(h, FIELD(picture));
  if (currentKind == kind && current == picture) return;
  if (currentKind != kind && current != kJoeNoHandle) {
    if (currentKind == kPictureImage) joeAlert_setImage(h, kJoeNoHandle);
    if (currentKind == kPictureOffScreen) joeAlert_setOffScreen(h, kJoeNoHandle);
  }
  // Read again because clearing the other kind has already reset the picture.
  const int32_t old = getInt(h, FIELD(picture));
  setInt(h, FIELD(pictureKind), kind);
  setInt(h, FIELD(picture), picture);
  layout(h);
  joeComponent_send(h, code, picture, old);
}

// A getter gives kJoeNoHandle while the picture is of the other kind.
int32_t pictureOf(int32_t h, int32_t kind) {
  return getInt(h, FIELD(pictureKind)) == kind ? getInt(h, FIELD(picture)) : kJoeNoHandle;
}

void requireFunction(uint32_t word) {
  if (word == 0) joeError_raise(kJoeErrorArgument);
}

}  // namespace

int32_t joeAlert_moduleInit(int32_t, const char* const*) {
  auto* record = static_cast<AlertClass*>(joeMem_alloc(sizeof(AlertClass)));
  if (record == nullptr) return -1;
  // Every slot starts with this file's handler; the default hooks are the arrow-key scroller and
  // joeLeaf_noPointer.
  joeClass_fillSlots(record->slots, kJoeAlertSlots, &handler);
  record->keyHook = joeWord_fromFunction(&keyHandler);
  record->pointerHook = joeWord_fromFunction(&joeLeaf_noPointer);
  gClass = record;
  return 0;
}

int32_t joeAlert_moduleFin() {
  // Safe to call twice, or before init, because gClass is tested and then cleared.
  if (gClass) joeMem_free(gClass.get());
  gClass = nullptr;
  return 0;
}

int32_t joeAlert_create(uint32_t owner) {
  // If container set-up fails, the handle is unlocked and then freed, and kJoeNoHandle is
  // returned.
  const int32_t h = joeHandle_alloc(sizeof(AlertRecord));
  if (h == kJoeNoHandle) return kJoeNoHandle;
  auto* record = static_cast<AlertRecord*>(joeHandle_lock(h));
  if (joeContainer_init(h, &record->container, &dispatch, &keyHook, &pointerHook, owner, kJoeKindAlert) ==
      0) {
    joeHandle_unlock(h);
    joeHandle_free(h);
    return kJoeNoHandle;
  }
  // The container record set up by joeContainer_init is saved across the zeroing of the whole
  // record. Only the alert's own fields start at 0.
  const JoeContainerRecord container = record->container;
  *record = AlertRecord{};
  record->container = container;
  record->classKey = key();
  // An empty picture and message are kJoeNoHandle, not 0.
  record->picture = kJoeNoHandle;
  record->message = kJoeNoHandle;
  joeHandle_unlock(h);
  joeComponent_setActivateOnFocusSilent(h, 1);
  joeComponent_setMargins(h, 0, 0, 0, 0);
  // Minimum and preferred sizes are the screen's, set without notification.
  joeComponent_setMinimumSizeSilent(h, joeScreen_getWidth(), joeScreen_getHeight());
  joeComponent_setPreferredSizeSilent(h, joeScreen_getWidth(), joeScreen_getHeight());
  joeComponent_send(h, kJoeMsgAlertCreated, static_cast<int32_t>(owner));
  return h;
}

void joeAlert_destroy(int32_t h) {
  // The notification goes out while the alert and its children are still whole.
  joeComponent_send(h, kJoeMsgAlertDestroying);
  // The ticker and the gauge live on with their peers: they leave with
  // their hooks cleared, so no later repaint of theirs reaches this alert.
  release(h, childOfKind(h, kJoeKindTicker));
  release(h, childOfKind(h, kJoeKindGauge));
  // The title and the message string belong to the alert and are destroyed with it.
  const int32_t title = childOfKind(h, kJoeKindTitle);
  if (title != kJoeNoHandle) joeTitle_destroy(title);
  auto* record = static_cast<AlertRecord*>(joeObject_lock(h, kJoeContainerBytes, key()));
  joeContainer_removeAll(h, &record->container);
  joeContainer_free(&record->container);
  const int32_t message = record->message;
  record->message = kJoeNoHandle;
  record->classKey = 0;
  joeHandle_unlock(h);
  // The string is destroyed after the unlock, from the value saved under the lock.
  if (message != kJoeNoHandle) joeString_destroy(message);
  joeHandle_free(h);
}

int32_t joeAlert_setType(int32_t h, int32_t type) {
  const int32_t old = getInt(h, FIELD(type));
  if (type == old) return 0;
  // Setting the current type returns before the range check. Any other type outside Alarm..Warning
  // raises an argument error.
  if (type < kJoeAlertTypeAlarm || type > kJoeAlertTypeWarning) joeError_raise(kJoeErrorArgument);
  setInt(h, FIELD(type), type);
  if (joeComponent_send(h, kJoeMsgAlertType, type, old) != 0) {
    setInt(h, FIELD(type), old);
    return -1;
  }
  return 0;
}
int32_t joeAlert_getType(int32_t h) { return getInt(h, FIELD(type)); }

// A null text with length 0 removes the title; a null text with any other length is an argument
// error. A title made here is destroyed again if setting its text or inserting it fails.
int32_t joeAlert_setTitle(int32_t h, const uint16_t* chars, int32_t length) {
  int32_t title = childOfKind(h, kJoeKindTitle);
  if (chars == nullptr && length != 0) joeError_raise(kJoeErrorArgument);
  if (chars == nullptr) {
    if (title != kJoeNoHandle) joeTitle_destroy(title);
    layout(h);
    joeComponent_send(h, kJoeMsgAlertTitle, kJoeNoHandle);
    return 0;
  }
  const bool made = title == kJoeNoHandle;
  if (made) {
    title = joeTitle_create(joeComponent_getOwner(h));
    if (title == kJoeNoHandle) return -1;
  }
  if (joeTitle_setText(title, chars, length) != 0) {
    if (made) joeTitle_destroy(title);
    return -1;
  }
  if (made) {
    // The title goes after the ticker when there is one, so the ticker stays on top.
    const int32_t index = childOfKind(h, kJoeKindTicker) != kJoeNoHandle ? 1 : 0;
    if (joeContainer_insert(h, index, title) != 0) {
      joeTitle_destroy(title);
      return -1;
    }
    joeComponent_setEventHook(title, &childHook);
  }
  layout(h);
  joeComponent_send(h, kJoeMsgAlertTitle, joeTitle_getText(title));
  return 0;
}

int32_t joeAlert_setMessage(int32_t h, const uint16_t* chars, int32_t length) {
  if (chars == nullptr && length != 0) joeError_raise(kJoeErrorArgument);
  // The chars are copied into a new string. If that fails, -1 is returned and the old message
  // stays.
  const int32_t message = chars == nullptr ? kJoeNoHandle : joeString_fromChars(chars, length);
  if (chars != nullptr && message == kJoeNoHandle) return -1;
  const int32_t old = getInt(h, FIELD(message));
  setInt(h, FIELD(message), message);
  // The old string is destroyed only after the new handle is stored.
  if (old != kJoeNoHandle) joeString_destroy(old);
  layout(h);
  joeComponent_send(h, kJoeMsgAlertMessage, message);
  return 0;
}

int32_t joeAlert_getTitle(int32_t h) { return childOfKind(h, kJoeKindTitle); }
int32_t joeAlert_getMessage(int32_t h) { return getInt(h, FIELD(message)); }

int32_t joeAlert_setTicker(int32_t h, int32_t ticker) {
  // The ticker goes first among the children, and the gauge goes last.
  return setChild(h, kJoeKindTicker, ticker, 0, kJoeMsgAlertTicker);
}
int32_t joeAlert_setGauge(int32_t h, int32_t gauge) {
  return setChild(h, kJoeKindGauge, gauge, -1, kJoeMsgAlertGauge);
}

void joeAlert_setImage(int32_t h, int32_t image) { setPicture(h, kPictureImage, image, kJoeMsgAlertImage); }
void joeAlert_setOffScreen(int32_t h, int32_t surface) {
  setPicture(h, kPictureOffScreen, surface, kJoeMsgAlertOffScreen);
}
int32_t joeAlert_getImage(int32_t h) { return pictureOf(h, kPictureImage); }
int32_t joeAlert_getOffScreen(int32_t h) { return pictureOf(h, kPictureOffScreen); }

void joeAlert_getPictureLocation(int32_t h, int32_t out[2]) {
  out[0] = getInt(h, FIELD(pictureX));
  out[1] = getInt(h, FIELD(pictureY));
}
void joeAlert_getMessageLocation(int32_t h, int32_t out[2]) {
  out[0] = getInt(h, FIELD(messageX));
  out[1] = getInt(h, FIELD(messageY));
}

// The getters ask through the component's message path, so a handler put in a slot can answer in
// place of the stored fields.
int32_t joeAlert_getViewportWidth(int32_t h) { return joeComponent_send(h, kJoeMsgAlertViewportWidth); }
int32_t joeAlert_getViewportHeight(int32_t h) { return joeComponent_send(h, kJoeMsgAlertViewportHeight); }
int32_t joeAlert_getClientWidth(int32_t h) { return joeComponent_send(h, kJoeMsgAlertClientWidth); }
int32_t joeAlert_getClientHeight(int32_t h) { return joeComponent_send(h, kJoeMsgAlertClientHeight); }
int32_t joeAlert_getViewX(int32_t h) { return joeComponent_send(h, kJoeMsgAlertViewX); }
int32_t joeAlert_getViewY(int32_t h) { return joeComponent_send(h, kJoeMsgAlertViewY); }

void joeAlert_setHandler(int32_t slot, JoeClassHandler handler) {
  // The slot lives in the shared class record, so the change affects every alert.
  joeClass_setSlot(cls().slots, kJoeAlertSlots, slot, handler);
}
void joeAlert_setKeyHook(JoeKeyHandler hook) {
  // A hook whose word is 0 raises an argument error before the class record is touched.
  requireFunction(joeWord_fromFunction(hook));
  cls().keyHook = joeWord_fromFunction(hook);
}
void joeAlert_setPointerHook(JoePointerHandler hook) {
  requireFunction(joeWord_fromFunction(hook));
  cls().pointerHook = joeWord_fromFunction(hook);
}
#undef FIELD
