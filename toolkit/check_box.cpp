// The check-box group (see check_box.h).
#include "toolkit/check_box.h"

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/joe_defs.h"
#include "toolkit/object.h"
#include "toolkit/service.h"

namespace {

// The class record shared by every check box: null until moduleInit succeeds, and null again after
// moduleFin.
VS_VMBSS(VmPtr<JoeChoiceClass>) gCheckBoxClass;

JoeChoiceClass& checkBoxClass() { return *gCheckBoxClass.get(); }
// The tag is the init function's address as a word, which sets records made by this module apart
// from those of other modules.
uint32_t checkBoxTag() { return joeWord_fromFunction(&joeCheckBox_moduleInit); }

// Messages go through the class slots. Keys and pointer events go through the words stored in the
// class record, so the slot setters below change the behaviour of every check box at once.
int32_t checkBoxDispatch(const JoeMessage* m) {
  return joeClass_dispatch(checkBoxClass().slots, kJoeListWidgetSlots, m);
}
int32_t checkBoxDefault(const JoeMessage* m) {
  // Messages the slots leave unhandled fall to the choice default, with this class's style and
  // cancel labels.
  return joeChoice_defaultHandler(m, &checkBoxClass().style, &checkBoxClass().labels);
}
int32_t checkBoxKeyFilter(const JoeKeyRecord* key) {
  return joeWord_toFunction<JoeKeyHandler>(checkBoxClass().keyFilter)(key);
}
int32_t checkBoxActiveKey(const JoeKeyRecord* key) {
  return joeWord_toFunction<JoeKeyHandler>(checkBoxClass().activeKey)(key);
}
int32_t checkBoxPointer(const JoePointerRecord* p) {
  return joeWord_toFunction<JoePointerHandler>(checkBoxClass().pointer)(p);
}
// Active-key handling with the check-box cancel labels; it is given to the group class at init.
int32_t checkBoxListKey(const JoeKeyRecord* key) {
  return joeListBox_activeKey(key, &checkBoxClass().labels);
}

// The module description handed to joeChoice_create: the check-box kind and item style, plus the
// four entry points above.
constexpr JoeChoiceModule kCheckBox = {
    kJoeKindCheckBox, 1, kJoeItemCheckBox, &checkBoxDispatch, &checkBoxKeyFilter, &checkBoxActiveKey,
    &checkBoxPointer};

}  // namespace

int32_t joeCheckBox_moduleInit(int32_t, const char* const*) {
  // Returns -1 when the group class cannot be made; the pointer is stored only on success.
  JoeChoiceClass* record = joeChoice_newGroupClass(&checkBoxDefault, &checkBoxListKey, 1);
  if (record == nullptr) return -1;
  gCheckBoxClass = record;
  return 0;
}

int32_t joeCheckBox_moduleFin() {
  if (gCheckBoxClass) joeMem_free(gCheckBoxClass.get());
  gCheckBoxClass = nullptr;
  return 0;
}

int32_t joeCheckBox_create(uint32_t owner) { return joeChoice_create(kCheckBox, checkBoxTag(), owner); }
void joeCheckBox_destroy(int32_t h) { joeChoice_destroy(h, checkBoxTag()); }

// Each slot setter returns the class record's address as a word.
uint32_t joeCheckBox_setHandlerSlot(int32_t code, JoeClassHandler handler) {
  joeChoice_setSlot(checkBoxClass().slots, code, handler);
  return vsWord_fromPointer(gCheckBoxClass.get());
}
uint32_t joeCheckBox_setKeyFilterSlot(JoeKeyHandler handler) {
  // The record offset of the slot is passed along with the handler.
  return joeChoice_setInputSlot(&checkBoxClass().keyFilter, handler, nullptr,
                                offsetof(JoeChoiceClass, keyFilter));
}
uint32_t joeCheckBox_setActiveKeySlot(JoeKeyHandler handler) {
  return joeChoice_setInputSlot(&checkBoxClass().activeKey, handler, nullptr,
                                offsetof(JoeChoiceClass, activeKey));
}
uint32_t joeCheckBox_setPointerSlot(JoePointerHandler handler) {
  return joeChoice_setInputSlot(&checkBoxClass().pointer, nullptr, handler,
                                offsetof(JoeChoiceClass, pointer));
}
void joeCheckBox_paintItems(int32_t h, int32_t graphics) {
  // The tag check runs before any list-box painting.
  joeChoice_check(h, checkBoxTag());
  joeListBox_paintItems(h, graphics);
}
void joeCheckBox_setAttribute(uint32_t attribute, uint32_t value, uint32_t extra) {
  joeListBox_setAttribute(&checkBoxClass().style, &checkBoxClass().labels, attribute, value, extra);
}
