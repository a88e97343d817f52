// The implicit list (see implicit_list.h).
#include "toolkit/implicit_list.h"

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/joe_defs.h"
#include "toolkit/object.h"
#include "toolkit/service.h"

namespace {

// The one class record that every implicit list shares. implicitClass() dereferences it unchecked,
// so the module must be initialised before any other call.
VS_VMBSS(VmPtr<JoeImplicitClass>) gImplicitClass;

JoeImplicitClass& implicitClass() { return *gImplicitClass.get(); }
// The module's init function as a word is the tag that create, destroy and paintItems check
// handles against.
uint32_t implicitTag() { return joeWord_fromFunction(&joeImplicitList_moduleInit); }

// The checked row follows the cursor: row 0 when the cursor's row 0 was
// deleted, the cursor to a row checked, the check to the cursor's row.
int32_t implicitDispatch(const JoeMessage* m) {
  const int32_t h = m->component;
  const int32_t* a = m->args;
  // This runs before the class slots, so they already see the new check. With rows 0..2 and the
  // cursor on 0, deleting row 0 checks the former row 1, which is now row 0.
  if (m->code == kJoeMsgListDeleted && a[0] == 0 && joeListBox_getSelected(h) == 0 &&
      joeItemList_size(h) > 0) {
    joeItemList_setChecked(h, 0, 1, 1);
  }
  const int32_t answer = joeClass_dispatch(implicitClass().slots, kJoeListWidgetSlots, m);
  // After the slots answer, a row newly checked moves the cursor to it, and a cursor move to a row
  // checks that row. setChecked returns at once for a row that is already checked.
  if (m->code == kJoeMsgListItemChecked && a[1] != 0) joeListBox_setSelected(h, a[0]);
  if (m->code == kJoeMsgListSelection && a[0] >= 0) joeItemList_setChecked(h, a[0], 1, 1);
  return answer;
}
int32_t implicitDefault(const JoeMessage* m) {
  return joeChoice_defaultHandler(m, &implicitClass().style, &implicitClass().labels);
}
// These read the class record's slot at each call, so a handler set later with the slot setters
// reaches lists made before it.
int32_t implicitActiveKey(const JoeKeyRecord* key) {
  return joeWord_toFunction<JoeKeyHandler>(implicitClass().activeKey)(key);
}
int32_t implicitPointer(const JoePointerRecord* p) {
  return joeWord_toFunction<JoePointerHandler>(implicitClass().pointer)(p);
}

// Select checks the cursor's row and always tells Java, then ends the
// activity; the other keys are the selection list's.
int32_t implicitKey(const JoeKeyRecord* key) {
  if (key->code != kJoeKeySelect || key->type != kJoeKeyClicked) {
    return joeListBox_activeKey(key, &implicitClass().labels);
  }
  const int32_t h = key->component;
  const int32_t cursor = joeListBox_getSelected(h);
  // A cursor of -1 sends nothing. was is the row's state before, so Java learns whether select
  // changed it.
  if (cursor >= 0) {
    const int32_t was = joeItemList_isChecked(h, cursor);
    if (was == 0) joeItemList_setChecked(h, cursor, 1, 1);
    joeEvent_postCode(h, kJoeEventValueChanged, cursor, 1, was);
  }
  return joeComponent_defaultActiveKey(key);
}

constexpr JoeChoiceModule kImplicit = {
    kJoeKindImplicitList, 0, kJoeItemPlain, &implicitDispatch, &joeItemList_keyFilter, &implicitActiveKey,
    &implicitPointer};

}  // namespace

// Every slot starts at implicitDefault. When memory runs out, -1 is answered and the previous
// record pointer is left as it was.
int32_t joeImplicitList_moduleInit(int32_t, const char* const*) {
  auto* record = static_cast<JoeImplicitClass*>(joeMem_alloc(sizeof(JoeImplicitClass)));
  if (record == nullptr) return -1;
  joeClass_fillSlots(record->slots, kJoeListWidgetSlots, &implicitDefault);
  record->activeKey = joeWord_fromFunction(&implicitKey);
  record->pointer = joeWord_fromFunction(&joeChoice_noPointer);
  joeListBox_copyStyle(&record->style);
  joeListBox_initLabels(&record->labels, 0);
  gImplicitClass = record;
  return 0;
}

int32_t joeImplicitList_moduleFin() {
  if (gImplicitClass) joeMem_free(gImplicitClass.get());
  gImplicitClass = nullptr;
  return 0;
}

int32_t joeImplicitList_create(uint32_t owner) { return joeChoice_create(kImplicit, implicitTag(), owner); }
void joeImplicitList_destroy(int32_t h) { joeChoice_destroy(h, implicitTag()); }

// The setters answer with the class record's address. The input setters also pass the changed
// field's offset within that record.
uint32_t joeImplicitList_setHandlerSlot(int32_t code, JoeClassHandler handler) {
  joeChoice_setSlot(implicitClass().slots, code, handler);
  return vsWord_fromPointer(gImplicitClass.get());
}
uint32_t joeImplicitList_setActiveKeySlot(JoeKeyHandler handler) {
  return joeChoice_setInputSlot(&implicitClass().activeKey, handler, nullptr,
                                offsetof(JoeImplicitClass, activeKey));
}
uint32_t joeImplicitList_setPointerSlot(JoePointerHandler handler) {
  return joeChoice_setInputSlot(&implicitClass().pointer, nullptr, handler,
                                offsetof(JoeImplicitClass, pointer));
}
void joeImplicitList_paintItems(int32_t h, int32_t graphics) {
  joeChoice_check(h, implicitTag());
  joeListBox_paintItems(h, graphics);
}
// No labels are passed, so only the style attributes are handled here.
void joeImplicitList_setAttribute(uint32_t attribute, uint32_t value, uint32_t extra) {
  joeListBox_setAttribute(&implicitClass().style, nullptr, attribute, value, extra);
}
