// Text components: the middle class of every component that holds editable
// text. A content buffer with an optional maximum size, an input-mode text,
// a title and the text settings, and the editing cycle: becoming active
// (without activate-on-focus, while editable) opens the native text editor
// through a deferred call on the Java event thread; leaving the active
// state closes it and tells Java that editing ended.
//
//   JoeTextRecord (a memory handle; a subclass's fields follow at 164)
//     0 the component base (component.h)
//   104 subclass tag   108 editable       112 maximum size (-1 none)
//   116 content        120 constraint     124 input-mode flag
//   128 input-mode text                   132 caret
//   136 password       140 sensitive      144 predictive
//   148 capital mode   152 line break     156 editor open
//   160 title
//
// Content, input-mode text and title are string handles, -1 for none; the
// content is a buffer, the other two fixed strings. The caret is never past
// the content's length. With a maximum size the buffer's capacity is that
// size; without one it grows to what it must hold. A buffer that cannot be
// made leaves content and maximum as they were.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/component.h"

struct JoeTextRecord {
  JoeComponentRecord base;
  uint32_t subclassTag;
  int32_t editable;
  int32_t maxSize;
  int32_t content;
  int32_t constraint;
  int32_t inputModeFlag;
  int32_t inputModeText;
  int32_t caret;
  int32_t password;
  int32_t sensitive;
  int32_t predictive;
  int32_t capitalMode;
  int32_t lineBreak;
  int32_t editorOpen;
  int32_t title;
};
inline constexpr int32_t kJoeTextBytes = 164;
static_assert(sizeof(JoeTextRecord) == kJoeTextBytes);
static_assert(offsetof(JoeTextRecord, subclassTag) == kJoeComponentBaseBytes);
static_assert(offsetof(JoeTextRecord, content) == 116 && offsetof(JoeTextRecord, caret) == 132);
static_assert(offsetof(JoeTextRecord, editorOpen) == 156 && offsetof(JoeTextRecord, title) == 160);

int32_t joeText_moduleInit(int32_t count, const char* const* options);
int32_t joeText_moduleFin();

// The base init plus the defaults: 1.
int32_t joeText_init(int32_t handle, JoeTextRecord* record, JoeClassHandler classHandler,
                     JoeKeyHandler keyFilter, JoeKeyHandler activeKeyHandler,
                     JoePointerHandler pointerHandler, uint32_t owner, int32_t kind);
void joeText_detach(int32_t handle, JoeTextRecord* record);
// Destroys the strings, clears the subclass tag and unlinks the base.
void joeText_free(JoeTextRecord* record);

// Content. The setters send 27 and answer 0, or -1 without memory (the old
// content kept). Past the maximum raises error 3; a maximum without a
// buffer error 5; a negative count or a range outside the content error 3.
int32_t joeText_setContent(int32_t h, const uint16_t* chars, int32_t length);
int32_t joeText_insert(int32_t h, const uint16_t* chars, int32_t count, int32_t position);
void joeText_delete(int32_t h, int32_t position, int32_t count);
int32_t joeText_getContent(int32_t h);
// The content replaced as setContent does, without the message (the native
// editor writes back and sends 27 itself).
int32_t joeText_storeContent(int32_t h, const uint16_t* chars, int32_t length);

// The size in force (at most the editor's limit), or -1: -1 asked for
// reports 28 with -1 and keeps field and buffer; a buffer that cannot be
// made answers -1 with nothing changed. Below -1 raises error 3.
int32_t joeText_setMaxSize(int32_t h, int32_t size);
int32_t joeText_getMaxSize(int32_t h);

// 0 or -1 without memory; null chars or length 0 store -1.
int32_t joeText_setInputModeText(int32_t h, const uint16_t* chars, int32_t length);  // clears the flag
int32_t joeText_setInputModeTextKeepFlag(int32_t h, const uint16_t* chars, int32_t length);
int32_t joeText_getInputModeText(int32_t h);
int32_t joeText_setTitle(int32_t h, const uint16_t* chars, int32_t length);
int32_t joeText_getTitle(int32_t h);

// Settings: booleans 0 or 1, constraint 0..5, capital mode 0..2 (else
// error 3); each change sends its code with (new, old).
void joeText_setEditable(int32_t h, int32_t on);
int32_t joeText_getEditable(int32_t h);
void joeText_setConstraint(int32_t h, int32_t constraint);
int32_t joeText_getConstraint(int32_t h);
void joeText_setInputModeFlag(int32_t h, int32_t on);
int32_t joeText_getInputModeFlag(int32_t h);
void joeText_setPassword(int32_t h, int32_t on);
int32_t joeText_getPassword(int32_t h);
void joeText_setSensitive(int32_t h, int32_t on);
int32_t joeText_getSensitive(int32_t h);
void joeText_setPredictive(int32_t h, int32_t on);
int32_t joeText_getPredictive(int32_t h);
void joeText_setCapitalMode(int32_t h, int32_t mode);
int32_t joeText_getCapitalMode(int32_t h);
void joeText_setLineBreak(int32_t h, int32_t on);
int32_t joeText_getLineBreak(int32_t h);
// The caret: 0..length, else error 3; no message.
void joeText_setCaret(int32_t h, int32_t position);
int32_t joeText_getCaret(int32_t h);
int32_t joeText_isEditorOpen(int32_t h);

// The class's answers: the state rule on 5, the caret and a repaint on 27,
// 0 for 28..35 and 37, the base for the rest.
int32_t joeText_baseHandler(const JoeMessage* message);
// The native editor's verdict on a character: its answer.
int32_t joeText_editorQuery(int32_t h, int32_t index, int32_t ch);
// With the editor open, the select click moves the component back to
// state 2 (without activate-on-focus).
void joeText_editorClosed(int32_t h);
