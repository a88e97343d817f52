// The pop-up list's window (see popup_window.h).
#include "toolkit/popup_window.h"

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/drawing.h"
#include "toolkit/object.h"
#include "toolkit/service.h"

namespace {

struct WindowClass {
  uint32_t slots[kJoeListWidgetSlots];
  uint32_t activeKey;
  uint32_t pointer;
  JoeListStyle style;
  JoeCancelLabels labels;
};

VS_VMBSS(VmPtr<WindowClass>) gClass;

WindowClass& windowClass() { return *gClass.get(); }
uint32_t windowTag() { return joeWord_fromFunction(&joePopupWindow_moduleInit); }

#define FIELD(name) static_cast<int32_t>(offsetof(JoePopupWindowRecord, name))

int32_t activeKey(const JoeKeyRecord* key) {
  return joeWord_toFunction<JoeKeyHandler>(windowClass().activeKey)(key);
}
int32_t pointer(const JoePointerRecord* p) {
  return joeWord_toFunction<JoePointerHandler>(windowClass().pointer)(p);
}
int32_t noPointer(const JoePointerRecord*) { return 0; }

// Leaving the active state closes the pop-up.
int32_t dispatch(const JoeMessage* m) {
  // A state message whose args[1] is active and args[0] is normal or focused means the window is
  // leaving the active state, so the pop-up is set to focused, which closes it. This check runs
  // before the class slots, so it happens whatever handler a slot holds.
  if (m->code == kJoeMsgState && m->args[1] == kJoeStateActive && m->args[0] <= kJoeStateFocused) {
    joeComponent_setState(joePopupWindow_getPopup(m->component), kJoeStateFocused);
  }
  return joeClass_dispatch(windowClass().slots, kJoeListWidgetSlots, m);
}

// Rows are drawn with the class style and cancel labels, then the same labels are reported as the
// soft keys.
void paint(int32_t h, int32_t g) {
  const WindowClass& cls = windowClass();
  joeListBox_paint(h, g, &cls.style, &cls.labels);
  joeListBox_reportSoftkeys(h, &cls.labels);
}

int32_t defaultHandler(const JoeMessage* m) {
  const int32_t h = m->component;
  switch (m->code) {
    case kJoeMsgState:
      joeComponent_requestRepaint(h);
      return 0;
    case kJoeMsgPaint:
      paint(h, m->args[0]);
      return 0;
    case kJoeMsgListInserted:
    case kJoeMsgListDeleted:
      // Inserting or deleting rows while open sends the state message as if the window left active
      // (args normal, active). The dispatch check then sets the pop-up to focused and closes it.
      if (joeComponent_getState(h) == kJoeStateActive) {
        joeComponent_send(h, kJoeMsgState, kJoeStateNormal, kJoeStateActive);
      }
      return 0;
    // The window answers 39 and 40 itself, so they never reach the list box's default handler.
    case kJoeMsgListCreated:
    case kJoeMsgListDestroying:
      return 0;
    default:
      return joeListBox_defaultHandler(m);
  }
}

int32_t windowKey(const JoeKeyRecord* key) {
  const int32_t h = key->component;
  // Select with a cursor row checks that row on the pop-up only if it was unchecked. It always
  // posts value-changed with the row, 1 and the previous checked state, then closes. With no
  // cursor row (-1) it only closes.
  if (key->type == kJoeKeyClicked && key->code == kJoeKeySelect) {
    const int32_t selected = joeListBox_getSelected(h);
    if (selected >= 0) {
      const int32_t popup = joePopupWindow_getPopup(h);
      const int32_t was = joeItemList_isChecked(popup, selected);
      if (was == 0) joeItemList_setChecked(popup, selected, 1, 1);
      joeEvent_postCode(popup, kJoeEventValueChanged, selected, 1, was);
    }
    joeComponent_setState(h, kJoeStateNormal);
    return kJoeKeyConsumed;
  }
  const JoeCancelLabels& labels = windowClass().labels;
  // The cancel key's code is Select plus the label set's soft key. It closes without a choice only
  // while the screen info word is positive.
  if (key->type == kJoeKeyClicked && key->code == kJoeKeySelect + static_cast<int32_t>(labels.softkey) &&
      joeScreen_getInfoWord() > 0) {
    joeComponent_setState(h, kJoeStateNormal);
    return kJoeKeyConsumed;
  }
  return joeListBox_activeKey(key, &labels);
}

}  // namespace

int32_t joePopupWindow_moduleInit(int32_t, const char* const*) {
  auto* cls = static_cast<WindowClass*>(joeMem_alloc(sizeof(WindowClass)));
  // When allocation fails, gClass is left as it was and -1 is returned.
  if (cls == nullptr) return -1;
  // Every slot starts as defaultHandler, and pointer input goes to noPointer, which answers 0.
  joeClass_fillSlots(cls->slots, kJoeListWidgetSlots, &defaultHandler);
  cls->activeKey = joeWord_fromFunction(&windowKey);
  cls->pointer = joeWord_fromFunction(&noPointer);
  joeListBox_copyStyle(&cls->style);
  joeListBox_initLabels(&cls->labels, 0);
  gClass = cls;
  return 0;
}

int32_t joePopupWindow_moduleFin() {
  if (gClass) joeMem_free(gClass.get());
  gClass = nullptr;
  return 0;
}

int32_t joePopupWindow_create(uint32_t owner, int32_t popup) {
  const int32_t h = joeHandle_alloc(kJoePopupWindowBytes);
  if (h == kJoeNoHandle) return kJoeNoHandle;
  // The tag and pop-up are written only when the list box was made. The handle is unlocked before
  // any free.
  auto* record = static_cast<JoePopupWindowRecord*>(joeHandle_lock(h));
  const int32_t made = joeListBox_create(h, &record->box, &dispatch, &joeItemList_keyFilter, &activeKey,
                                         &pointer, owner, kJoeKindPopupWindow, 0, kJoeItemPlain);
  if (made != 0) {
    record->subclassTag = windowTag();
    record->popup = popup;
  }
  joeHandle_unlock(h);
  if (made == 0) {
    joeHandle_free(h);
    return kJoeNoHandle;
  }
  // Rows are shared only after a successful creation. They stay owned by the pop-up.
  joeItemList_share(h, popup);
  joeComponent_setActivateOnFocusSilent(h, 1);
  // 39 with the owner is sent last, once tag, pop-up and rows are in place.
  joeComponent_send(h, kJoeMsgListCreated, static_cast<int32_t>(owner));
  return h;
}

void joePopupWindow_destroy(int32_t h) {
  // 40 is sent while the tag is still set. destroyView is used rather than a full list destroy, so
  // the shared rows survive.
  joeComponent_send(h, kJoeMsgListDestroying);
  joeListBox_finalize(h);
  joeObject_setWord(h, kJoeListBoxBytes, windowTag(), FIELD(subclassTag), 0);
  joeListBox_destroyView(h);
  joeHandle_free(h);
}

int32_t joePopupWindow_getPopup(int32_t h) {
  // Reads the pop-up at offset 152 through the module tag that create stored.
  return joeObject_getInt(h, kJoeListBoxBytes, windowTag(), FIELD(popup));
}
#undef FIELD
