// The natives of com.vostel.joe.JoeTextBox, which makes and ends text boxes
// (joeTextBox_create), and of com.vostel.joe.JoeTextInput, which reads and
// changes the text component behind a peer's joeHandle: content, maximum
// size, caret, constraint, the text settings, input-mode text and title.
//
// Like every peer native they trust Java for handles and positions: the
// peer classes check nulls, positions, counts and sizes first, so a toolkit
// error here is a fault of the peer class. What Java cannot foresee, a
// buffer the toolkit cannot make, comes back as OutOfMemoryError with the
// component as it was.
//
// A String argument's characters go to the toolkit in place: no toolkit
// call allocates on the Java heap or moves a Java object, and the toolkit
// copies what it keeps.
#pragma once

#include "toolkit/joe_defs.h"

extern "C" {
// JoeTextBox: private static native int create(int owner): the handle, or
// OutOfMemoryError; destroy(int handle); finalize() destroys the box when
// joeHandle is not -1; static kind() 8.
void Java_com_vostel_joe_JoeTextBox_create();
void Java_com_vostel_joe_JoeTextBox_destroy();
void Java_com_vostel_joe_JoeTextBox_finalize();
void Java_com_vostel_joe_JoeTextBox_kind();

// JoeTextInput: (String) null empties; a negative answer of the toolkit
// throws OutOfMemoryError.
void Java_com_vostel_joe_JoeTextInput_setText();
void Java_com_vostel_joe_JoeTextInput_insertText();  // (String, int position)
void Java_com_vostel_joe_JoeTextInput_deleteText();  // (int offset, int length)
// A new String of the content, null without content.
void Java_com_vostel_joe_JoeTextInput_getText();
void Java_com_vostel_joe_JoeTextInput_getTextLength();
// The maximum in force (at most the editor's limit); OutOfMemoryError when
// a size other than -1 could not be given a buffer.
void Java_com_vostel_joe_JoeTextInput_setMaxSize();
void Java_com_vostel_joe_JoeTextInput_getMaxSize();
void Java_com_vostel_joe_JoeTextInput_getCaretPosition();
void Java_com_vostel_joe_JoeTextInput_setConstraints();
void Java_com_vostel_joe_JoeTextInput_getConstraints();
void Java_com_vostel_joe_JoeTextInput_setPassword();
void Java_com_vostel_joe_JoeTextInput_isPassword();
void Java_com_vostel_joe_JoeTextInput_setPredictive();
void Java_com_vostel_joe_JoeTextInput_isPredictive();
void Java_com_vostel_joe_JoeTextInput_setSensitive();
void Java_com_vostel_joe_JoeTextInput_isSensitive();
void Java_com_vostel_joe_JoeTextInput_setEditable();
void Java_com_vostel_joe_JoeTextInput_isEditable();
void Java_com_vostel_joe_JoeTextInput_setAllowedLineBreak();
void Java_com_vostel_joe_JoeTextInput_isAllowedLineBreak();
void Java_com_vostel_joe_JoeTextInput_setCapitalMode();
void Java_com_vostel_joe_JoeTextInput_getCapitalMode();
// (String) null: none; OutOfMemoryError as setText.
void Java_com_vostel_joe_JoeTextInput_setInputModeText();
void Java_com_vostel_joe_JoeTextInput_setTitle();
// (String, int) -> true when the editor accepts every character.
void Java_com_vostel_joe_JoeTextInput_verifyString();
}

// The constant natives, in method-table order: X(method, value).
#define JOE_TEXT_CONSTANT_NATIVES(X)            \
  X(constraintAny, kJoeConstraintAny)           \
  X(constraintEmail, kJoeConstraintEmail)       \
  X(constraintNumeric, kJoeConstraintNumeric)   \
  X(constraintPhoneNumber, kJoeConstraintPhone) \
  X(constraintUrl, kJoeConstraintUrl)           \
  X(constraintDecimal, kJoeConstraintDecimal)   \
  X(capitalNone, kJoeCapitalNone)               \
  X(capitalWord, kJoeCapitalWord)               \
  X(capitalSentence, kJoeCapitalSentence)       \
  X(eventValueChanged, kJoeEventValueChanged)

#define JOE_DECLARE_TEXT_CONSTANT_NATIVE(method, value) \
  extern "C" void Java_com_vostel_joe_JoeTextInput_##method();
JOE_TEXT_CONSTANT_NATIVES(JOE_DECLARE_TEXT_CONSTANT_NATIVE)
#undef JOE_DECLARE_TEXT_CONSTANT_NATIVE
