// The permission dialog: the question whether a MIDlet may use a protected
// function, on the whole screen (module row 26, kind 13, owner 276 only).
//
// A title bar (a title child), a wrapped message and, by dialog type, the
// choice list (type 0: up to five of the six choice texts as radio rows)
// or the two-row exclusive list (type 2); type 1 shows the message only.
// Content taller than the screen scrolls by 12 pixels a key. The accept
// soft key (OK) answers with one event: 0x10008 (allowed, mode) for type
// 0, 0x10009 (checked row, 0) for types 1 and 2; Cancel posts 0x1000A in
// types 1 and 2 and is ignored in type 0. The children's events never
// reach the listener: the dialog's hook on them turns their repaint
// requests into its own and answers the rest itself.
//
//   JoeConfirmRecord (after the component base)
//   104 tag   108 scroll offset   112 layout valid   116 type
//   120 permission index   124 shown-choices mask   128 initial mode
//   132 modes   136 rows in the choice list   140 title child
//   144 message   148 OK text   152 Cancel text   156 choice texts 1-6
//   180 choice list   184 exclusive list   188 content height
//   192 OK soft key   196 Cancel soft key
//
// Invariants: the six choice texts are always strings (the built-in ones
// from creation), so a rebuild never meets a missing text; the choice list
// holds, top to bottom, texts 1, 2, 4, 5, 6 less those the modes leave out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/component.h"
#include "toolkit/joe_defs.h"

struct JoeConfirmRecord {
  JoeComponentRecord base;
  uint32_t subclassTag;
  int32_t scroll;
  int32_t layoutValid;
  int32_t type;
  int32_t permission;
  uint32_t shownMask;
  int32_t initialMode;
  int32_t modes;
  int32_t choiceCount;
  int32_t title;
  int32_t message;
  int32_t okText;
  int32_t cancelText;
  int32_t choiceTexts[kJoeDialogChoices];
  int32_t choiceList;
  int32_t exclusiveList;
  int32_t contentHeight;
  int32_t okPosition;
  int32_t cancelPosition;
};
inline constexpr int32_t kJoeConfirmBytes = 200;
static_assert(sizeof(JoeConfirmRecord) == kJoeConfirmBytes);
static_assert(offsetof(JoeConfirmRecord, subclassTag) == kJoeComponentBaseBytes);
static_assert(offsetof(JoeConfirmRecord, choiceTexts) == 156 &&
              offsetof(JoeConfirmRecord, choiceList) == 180);

// Bits of the shown-choices mask (text 3 has none).
enum : uint32_t {
  kJoeShownText1 = 0x01,
  kJoeShownText2 = 0x02,
  kJoeShownText4 = 0x08,
  kJoeShownText5 = 0x10,
  kJoeShownText6 = 0x20,
};

int32_t joeConfirm_moduleInit(int32_t count, const char* const* options);
int32_t joeConfirm_moduleFin();

// A handle; -1 for another owner value or without memory, nothing left.
int32_t joeConfirm_create(uint32_t owner);
void joeConfirm_destroy(int32_t h);

void joeConfirm_setPermissionIndex(int32_t h, int32_t index);
void joeConfirm_setInitialInteractionMode(int32_t h, int32_t mode);
// Rebuilds the choice list: 0, or -1 when a row could not be made.
int32_t joeConfirm_setInteractionModes(int32_t h, int32_t modes);
void joeConfirm_setDialogType(int32_t h, int32_t type);
// Texts 1 to 6 (characters and lengths): 0, or -1 when a string could not
// be made (the texts before it are set).
int32_t joeConfirm_setTextChoices(int32_t h, int32_t rebuild, const uint16_t* const chars[kJoeDialogChoices],
                                  const int32_t lengths[kJoeDialogChoices]);
int32_t joeConfirm_setTextExclusiveChoices(int32_t h, const uint16_t* first, int32_t firstLength,
                                           const uint16_t* second, int32_t secondLength);
// The text setters: 0, or -1 with the old text kept. A null message is
// no message.
int32_t joeConfirm_setTextOk(int32_t h, const uint16_t* chars, int32_t length);
int32_t joeConfirm_setTextCancel(int32_t h, const uint16_t* chars, int32_t length);
int32_t joeConfirm_setMessage(int32_t h, const uint16_t* chars, int32_t length);
int32_t joeConfirm_setTitle(int32_t h, const uint16_t* chars, int32_t length);
// Soft keys 1 to 3, else error 3.
void joeConfirm_setOkKeyPosition(int32_t h, int32_t position);
void joeConfirm_setCancelKeyPosition(int32_t h, int32_t position);
// The base colours, without notification.
void joeConfirm_setForegroundColor(int32_t h, uint32_t argb);
void joeConfirm_setBackgroundColor(int32_t h, uint32_t argb);
// Class-wide: top, left, right, bottom.
void joeConfirm_setClientInsets(int32_t top, int32_t left, int32_t right, int32_t bottom);
// Every dialog paints and takes its keys through the platform's dialog
// (service slot 41) from now until the module stops.
void joeConfirm_useNativeDialog();

// A code below 49 and a handler, else error 3.
void joeConfirm_setHandlerSlot(int32_t code, JoeClassHandler handler);

int32_t joeConfirm_getChoiceList(int32_t h);
int32_t joeConfirm_getExclusiveList(int32_t h);
int32_t joeConfirm_getTitle(int32_t h);
uint32_t joeConfirm_getShownMask(int32_t h);
int32_t joeConfirm_getScroll(int32_t h);
int32_t joeConfirm_getContentHeight(int32_t h);
