// Choice widgets and the radio-button group (see radio_button.h).
#include "toolkit/radio_button.h"

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/joe_defs.h"
#include "toolkit/object.h"
#include "toolkit/service.h"

int32_t joeChoice_create(const JoeChoiceModule& module, uint32_t tag, uint32_t owner) {
  const int32_t h = joeHandle_alloc(kJoeChoiceBytes);
  if (h == kJoeNoHandle) return kJoeNoHandle;
  auto* record = static_cast<JoeChoiceRecord*>(joeHandle_lock(h));
  // Tag-setting and freeing on failure follow the same order as the pop-up window: the tag is
  // written only on success, and the handle is unlocked before it is freed.
  const int32_t made =
      joeListBox_create(h, &record->box, module.dispatch, module.keyFilter, module.activeKey, module.pointer,
                        owner, module.kind, module.multiple, module.itemKind);
  if (made != 0) record->subclassTag = tag;
  joeHandle_unlock(h);
  if (made == 0) {
    joeHandle_free(h);
    return kJoeNoHandle;
  }
  // 39 carries the owner and is sent only after the handle is unlocked and the tag set.
  joeComponent_send(h, kJoeMsgListCreated, static_cast<int32_t>(owner));
  return h;
}

void joeChoice_check(int32_t h, uint32_t tag) {
  // Locking through the tag raises the error for a handle of another module. The lock is released
  // at once because it only serves as the check.
  joeObject_lock(h, kJoeListBoxBytes, tag);
  joeHandle_unlock(h);
}

void joeChoice_destroy(int32_t h, uint32_t tag) {
  // The check comes first, so a foreign handle raises before any message is sent. 40 is sent while
  // the tag is still set, and the tag is cleared before joeListBox_destroy destroys the list and
  // its rows.
  joeChoice_check(h, tag);
  joeComponent_send(h, kJoeMsgListDestroying);
  joeListBox_finalize(h);
  joeObject_setWord(h, kJoeListBoxBytes, tag, offsetof(JoeChoiceRecord, subclassTag), 0);
  joeListBox_destroy(h);
  joeHandle_free(h);
}

void joeChoice_setSlot(uint32_t* slots, int32_t code, JoeClassHandler handler) {
  // Codes 0 to 40 with a non-null handler are accepted; anything else raises the argument error.
  if (code < 0 || code >= kJoeListWidgetSlots || handler == nullptr) joeError_raise(kJoeErrorArgument);
  slots[code] = joeWord_fromFunction(handler);
}

uint32_t joeChoice_setInputSlot(uint32_t* slot, JoeKeyHandler key, JoePointerHandler pointer,
                                uint32_t offset) {
  // When both are given, the key handler is stored. The returned offset locates the slot in the
  // class record, for example 164 for the key filter.
  if (key == nullptr && pointer == nullptr) joeError_raise(kJoeErrorArgument);
  *slot = key != nullptr ? joeWord_fromFunction(key) : joeWord_fromFunction(pointer);
  return offset;
}

int32_t joeChoice_defaultHandler(const JoeMessage* message, const JoeListStyle* style,
                                 const JoeCancelLabels* labels) {
  switch (message->code) {
    case kJoeMsgPaint:
      joeListBox_paint(message->component, message->args[0], style, labels);
      return 0;
    case kJoeMsgListCreated:
    case kJoeMsgListDestroying:
      return 0;
    default:
      return joeListBox_defaultHandler(message);
  }
}

int32_t joeChoice_noPointer(const JoePointerRecord*) { return 0; }

JoeChoiceClass* joeChoice_newGroupClass(JoeClassHandler defaultHandler, JoeKeyHandler activeKey,
                                        int32_t endLabel) {
  // Returns null when memory runs out. The key filter starts as the item list's filter, the
  // pointer as noPointer, and endLabel chooses the label set.
  auto* record = static_cast<JoeChoiceClass*>(joeMem_alloc(sizeof(JoeChoiceClass)));
  if (record == nullptr) return nullptr;
  joeClass_fillSlots(record->slots, kJoeListWidgetSlots, defaultHandler);
  record->keyFilter = joeWord_fromFunction(&joeItemList_keyFilter);
  record->activeKey = joeWord_fromFunction(activeKey);
  record->pointer = joeWord_fromFunction(&joeChoice_noPointer);
  joeListBox_copyStyle(&record->style);
  joeListBox_initLabels(&record->labels, endLabel);
  return record;
}

namespace {

VS_VMBSS(VmPtr<JoeChoiceClass>) gRadioClass;

JoeChoiceClass& radioClass() { return *gRadioClass.get(); }
uint32_t radioTag() { return joeWord_fromFunction(&joeRadioButton_moduleInit); }

int32_t radioDispatch(const JoeMessage* m) {
  // These trampolines read the class words on every call. Slot setters therefore change the
  // behaviour of radio buttons that already exist.
  return joeClass_dispatch(radioClass().slots, kJoeListWidgetSlots, m);
}
int32_t radioDefault(const JoeMessage* m) {
  return joeChoice_defaultHandler(m, &radioClass().style, &radioClass().labels);
}
int32_t radioKeyFilter(const JoeKeyRecord* key) {
  return joeWord_toFunction<JoeKeyHandler>(radioClass().keyFilter)(key);
}
int32_t radioActiveKey(const JoeKeyRecord* key) {
  return joeWord_toFunction<JoeKeyHandler>(radioClass().activeKey)(key);
}
int32_t radioPointer(const JoePointerRecord* p) {
  return joeWord_toFunction<JoePointerHandler>(radioClass().pointer)(p);
}
// radioListKey is the group's initial active-key handler, handing the cancel labels to the
// selection list.
int32_t radioListKey(const JoeKeyRecord* key) { return joeListBox_activeKey(key, &radioClass().labels); }

// The radio creation row: radio-button kind, multiple 0 for a single checked row, and radio
// indicators.
constexpr JoeChoiceModule kRadio = {
    kJoeKindRadioButton, 0, kJoeItemRadioButton, &radioDispatch, &radioKeyFilter, &radioActiveKey,
    &radioPointer};

}  // namespace

int32_t joeRadioButton_moduleInit(int32_t, const char* const*) {
  JoeChoiceClass* record = joeChoice_newGroupClass(&radioDefault, &radioListKey, 0);
  if (record == nullptr) return -1;
  gRadioClass = record;
  return 0;
}

int32_t joeRadioButton_moduleFin() {
  if (gRadioClass) joeMem_free(gRadioClass.get());
  gRadioClass = nullptr;
  return 0;
}

int32_t joeRadioButton_create(uint32_t owner) { return joeChoice_create(kRadio, radioTag(), owner); }
void joeRadioButton_destroy(int32_t h) { joeChoice_destroy(h, radioTag()); }

uint32_t joeRadioButton_setHandlerSlot(int32_t code, JoeClassHandler handler) {
  joeChoice_setSlot(radioClass().slots, code, handler);
  // The answer is the class record's address as a word.
  return vsWord_fromPointer(gRadioClass.get());
}
uint32_t joeRadioButton_setKeyFilterSlot(JoeKeyHandler handler) {
  return joeChoice_setInputSlot(&radioClass().keyFilter, handler, nullptr,
                                offsetof(JoeChoiceClass, keyFilter));
}
uint32_t joeRadioButton_setActiveKeySlot(JoeKeyHandler handler) {
  return joeChoice_setInputSlot(&radioClass().activeKey, handler, nullptr,
                                offsetof(JoeChoiceClass, activeKey));
}
uint32_t joeRadioButton_setPointerSlot(JoePointerHandler handler) {
  return joeChoice_setInputSlot(&radioClass().pointer, nullptr, handler, offsetof(JoeChoiceClass, pointer));
}
void joeRadioButton_paintItems(int32_t h, int32_t graphics) {
  // The module check comes first, so painting a foreign handle raises before anything is drawn.
  joeChoice_check(h, radioTag());
  joeListBox_paintItems(h, graphics);
}
void joeRadioButton_setAttribute(uint32_t attribute, uint32_t value, uint32_t extra) {
  // The style and labels are shared by the class, so an attribute change affects every radio
  // button.
  joeListBox_setAttribute(&radioClass().style, &radioClass().labels, attribute, value, extra);
}
