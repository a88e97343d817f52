// Choice widgets on the selection list, and the radio-button group.
//
// A choice widget is a selection list (list_box.h) whose class record is
// its module's own: 41 handler slots (codes 0 to 40, each starting as the
// module's default handler), its input slots, a copy of the selection
// list's style table and a cancel label set. The radio-button group (one
// row checked, radio indicators, "Cancel") and the check-box group
// (check_box.h: any number checked, check-box indicators, "End") are one
// code here with two creation rows; the implicit list (implicit_list.h)
// shares the creation, destruction and default answers.
//
//   JoeChoiceRecord: the selection list's record, then at 148 the
//   module's tag (its init function), set after creation and cleared
//   before destruction.
//
//   JoeChoiceClass:   0 slots   164 key filter   168 active key
//                   172 pointer  176 style (72)  248 labels (28)
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/joe_defs.h"
#include "toolkit/list_box.h"

struct JoeChoiceRecord {
  JoeListBoxRecord box;
  uint32_t subclassTag;
};
inline constexpr int32_t kJoeChoiceBytes = 152;
static_assert(sizeof(JoeChoiceRecord) == kJoeChoiceBytes);
static_assert(offsetof(JoeChoiceRecord, subclassTag) == kJoeListBoxBytes);

struct JoeChoiceClass {
  uint32_t slots[kJoeListWidgetSlots];
  uint32_t keyFilter;
  uint32_t activeKey;
  uint32_t pointer;
  JoeListStyle style;
  JoeCancelLabels labels;
};
static_assert(offsetof(JoeChoiceClass, keyFilter) == 164 && offsetof(JoeChoiceClass, activeKey) == 168);
static_assert(offsetof(JoeChoiceClass, pointer) == 172 && offsetof(JoeChoiceClass, style) == 176);
static_assert(sizeof(JoeChoiceClass) == 276);

// A widget module's creation row and the handlers its components get.
struct JoeChoiceModule {
  int32_t kind;
  int32_t multiple;
  int32_t itemKind;
  JoeClassHandler dispatch;
  JoeKeyHandler keyFilter;
  JoeKeyHandler activeKey;
  JoePointerHandler pointer;
};

// The shared parts of the three widget modules.
// A handle, or -1 with nothing left made; the component's tag is set and
// it has been sent 39 (owner).
int32_t joeChoice_create(const JoeChoiceModule& module, uint32_t tag, uint32_t owner);
// Sends 40, leaves the container, clears the tag, destroys the list and
// frees the handle. A handle of another module raises error 4.
void joeChoice_destroy(int32_t h, uint32_t tag);
// Checks the handle's module: error 4 for another's.
void joeChoice_check(int32_t h, uint32_t tag);
// Slot below 41 and a function, else error 3.
void joeChoice_setSlot(uint32_t* slots, int32_t code, JoeClassHandler handler);
// A function, else error 3; the answer is the slot's offset.
uint32_t joeChoice_setInputSlot(uint32_t* slot, JoeKeyHandler key, JoePointerHandler pointer,
                                uint32_t offset);
// The default answers: 14 paints with the style and labels, 39 and 40
// answer 0, the rest go to the selection list.
int32_t joeChoice_defaultHandler(const JoeMessage* message, const JoeListStyle* style,
                                 const JoeCancelLabels* labels);
int32_t joeChoice_noPointer(const JoePointerRecord* pointer);

// Groups: the class record of a group module (null without memory).
JoeChoiceClass* joeChoice_newGroupClass(JoeClassHandler defaultHandler, JoeKeyHandler activeKey,
                                        int32_t endLabel);

// The radio-button group module.
int32_t joeRadioButton_moduleInit(int32_t count, const char* const* options);
int32_t joeRadioButton_moduleFin();
int32_t joeRadioButton_create(uint32_t owner);
void joeRadioButton_destroy(int32_t h);
uint32_t joeRadioButton_setHandlerSlot(int32_t code, JoeClassHandler handler);
uint32_t joeRadioButton_setKeyFilterSlot(JoeKeyHandler handler);
uint32_t joeRadioButton_setActiveKeySlot(JoeKeyHandler handler);
uint32_t joeRadioButton_setPointerSlot(JoePointerHandler handler);
void joeRadioButton_paintItems(int32_t h, int32_t graphics);
void joeRadioButton_setAttribute(uint32_t attribute, uint32_t value, uint32_t extra);
