// Text components (see text_component.h).
#include "toolkit/text_component.h"

#include "toolkit/joe_defs.h"
#include "toolkit/object.h"
#include "toolkit/service.h"
#include "toolkit/string.h"
#include "toolkit/text_editor.h"

namespace {

// The address of joeText_moduleInit, as a word, serves as the text tag. init stores it in
// subclassTag, free clears it, and every field access passes it.
uint32_t textTag() { return joeWord_fromFunction(&joeText_moduleInit); }

// A field is named by its byte offset in JoeTextRecord.
#define FIELD(name) static_cast<int32_t>(offsetof(JoeTextRecord, name))

int32_t getField(int32_t h, int32_t field) {
  // Fields are read and written through joeObject, with the component base size and the text tag.
  return joeObject_getInt(h, kJoeComponentBaseBytes, textTag(), field);
}
void setField(int32_t h, int32_t field, int32_t value) {
  joeObject_setInt(h, kJoeComponentBaseBytes, textTag(), field, value);
}
// Stores the value and tells the class when it changed.
void notifyField(int32_t h, int32_t field, int32_t code, int32_t value) {
  // An unchanged value sends nothing. A change sends the code with (new, old).
  const int32_t old = getField(h, field);
  if (old == value) return;
  setField(h, field, value);
  joeComponent_send(h, code, value, old);
}
void requireFlag(int32_t value) {
  if (value != 0 && value != 1) joeError_raise(kJoeErrorArgument);
}
// A boolean setting: 0 or 1, else error 3.
void setFlag(int32_t h, int32_t field, int32_t code, int32_t on) {
  requireFlag(on);
  notifyField(h, field, code, on);
}
void requireChars(const uint16_t* chars, int32_t length) {
  // A negative length, or a null pointer with a positive length, is error 3. A null pointer with
  // length 0 means empty.
  if (length < 0 || (chars == nullptr && length > 0)) joeError_raise(kJoeErrorArgument);
}

// Content is absent (kJoeNoHandle) until first stored, and it counts as length 0.
int32_t contentLength(int32_t content) { return content == kJoeNoHandle ? 0 : joeString_length(content); }

// A new buffer of the capacity holding the first `count` characters of
// `from` (-1 for none), or -1 without memory.
int32_t bufferWith(int32_t capacity, int32_t from, int32_t count) {
  const int32_t buffer = joeString_createBuffer(capacity);
  // With count 0 nothing is copied, so `from` may be kJoeNoHandle. A failed buffer comes back as
  // -1 without copying.
  if (buffer == kJoeNoHandle || count == 0) return buffer;
  const uint16_t* chars = joeString_lockChars(from);
  joeString_set(buffer, chars, count);
  joeString_unlockChars(from);
  return buffer;
}

// Replaces a fixed string field: -1 without memory, the old one kept.
int32_t replaceFixed(int32_t h, int32_t field, int32_t code, const uint16_t* chars, int32_t length) {
  requireChars(chars, length);
  int32_t made = kJoeNoHandle;
  // Null or empty stores no handle rather than an empty string.
  if (chars != nullptr && length > 0) {
    made = joeString_fromChars(chars, length);
    // The new string is made before the old one is touched, so a failure leaves the field as it
    // was.
    if (made == kJoeNoHandle) return -1;
  }
  const int32_t old = getField(h, field);
  setField(h, field, made);
  if (old != kJoeNoHandle) joeString_destroy(old);
  // The old handle is sent after it has been destroyed, so handlers must not use it as a string.
  joeComponent_send(h, code, made, old);
  return 0;
}

// The deferred call's answer: the editor opens while the component still
// wants it. The component may be gone by then, or its handle serve
// another component: only a linked component still editing is opened.
int32_t openEditor(const JoeEventRecord* record) {
  const int32_t h = record->component;
  // Walks the component list from its head through each record's next link until the handle is
  // found or the list ends.
  int32_t linked = joeComponent_listHead();
  while (linked != kJoeNoHandle && linked != h) {
    linked = joeObject_getInt(linked, 0, joeComponent_tag(), offsetof(JoeComponentRecord, next));
  }
  // The component may have left the active state between the post and this call; answerTextState
  // then cleared editing, and the editor is not opened.
  if (linked == kJoeNoHandle || joeComponent_isEditing(h) == 0) return 0;
  // editorOpen is set before the editor begins, so joeText_editorClosed finds it set.
  setField(h, FIELD(editorOpen), 1);
  JoeTextEditor_begin(h);
  return 0;
}

// The state rule of a component without activate-on-focus.
void answerTextState(int32_t h, int32_t now, int32_t before) {
  // Components with activate-on-focus are not handled by this rule.
  if (joeComponent_getActivateOnFocus(h) != 0) return;
  // Crossing upward into the active state: a component that is not editable gets no editor and no
  // editing flag.
  if (before < kJoeStateActive && now >= kJoeStateActive) {
    if (getField(h, FIELD(editable)) == 0) return;
    joeComponent_setEditing(h, 1);
    // The editor is opened later by openEditor, not within this state change.
    joeEvent_postCall(&openEditor, h);
  } else if (before >= kJoeStateActive && now < kJoeStateActive) {
    // Crossing downward: an open editor is closed and the flag cleared, then a pending edit posts
    // changed. Edit-ended is posted in either case.
    if (getField(h, FIELD(editorOpen)) != 0) {
      setField(h, FIELD(editorOpen), 0);
      JoeTextEditor_end(h);
    }
    if (joeComponent_isEditing(h) != 0) {
      joeComponent_setEditing(h, 0);
      joeEvent_postCode(h, kJoeEventChanged);
    }
    joeEvent_postCode(h, kJoeEventEditEnded);
  }
}

}  // namespace

// The module holds no state of its own; init and fin have nothing to do.
int32_t joeText_moduleInit(int32_t, const char* const*) { return 0; }
int32_t joeText_moduleFin() { return 0; }

int32_t joeText_init(int32_t handle, JoeTextRecord* record, JoeClassHandler classHandler,
                     JoeKeyHandler keyFilter, JoeKeyHandler activeKeyHandler,
                     JoePointerHandler pointerHandler, uint32_t owner, int32_t kind) {
  // The component base is set up first, then the text defaults, with no maximum and no content
  // buffer yet.
  joeComponent_init(handle, &record->base, classHandler, keyFilter, activeKeyHandler, pointerHandler, owner,
                    kind);
  record->subclassTag = textTag();
  record->editable = 1;
  record->maxSize = kJoeTextNoMaximum;
  record->content = kJoeNoHandle;
  record->constraint = kJoeConstraintAny;
  record->inputModeFlag = 0;
  record->inputModeText = kJoeNoHandle;
  record->caret = 0;
  record->password = 0;
  record->sensitive = 0;
  record->predictive = 1;
  record->capitalMode = 0;
  record->lineBreak = 1;
  record->editorOpen = 0;
  record->title = kJoeNoHandle;
  return 1;
}

void joeText_detach(int32_t handle, JoeTextRecord* record) { joeComponent_detach(handle, &record->base); }

void joeText_free(JoeTextRecord* record) {
  // The three owned strings are destroyed and their fields reset, so a repeated free destroys
  // nothing twice.
  const int32_t strings[3] = {record->content, record->inputModeText, record->title};
  for (const int32_t s : strings) {
    if (s != kJoeNoHandle) joeString_destroy(s);
  }
  record->content = record->inputModeText = record->title = kJoeNoHandle;
  // Clearing the tag keeps later field accesses from matching the text tag.
  record->subclassTag = 0;
  joeComponent_unlink(&record->base);
}

int32_t joeText_storeContent(int32_t h, const uint16_t* chars, int32_t length) {
  requireChars(chars, length);
  const int32_t content = getField(h, FIELD(content));
  const int32_t maximum = getField(h, FIELD(maxSize));
  // With a maximum set, the buffer made by setMaxSize is reused. A text longer than the maximum is
  // error 3, and a missing buffer is a state error.
  if (maximum != kJoeTextNoMaximum) {
    if (length > maximum) joeError_raise(kJoeErrorArgument);
    if (content == kJoeNoHandle) joeError_raise(kJoeErrorState);
    joeString_set(content, chars, length);
    return 0;
  }
  // Without a maximum, the buffer is reused when it fits. Otherwise an exact-size buffer replaces
  // it; e.g. capacity 10 and length 12 give a new buffer of 12.
  if (content != kJoeNoHandle && joeString_capacity(content) >= length) {
    joeString_set(content, chars, length);
    return 0;
  }
  const int32_t buffer = joeString_createBuffer(length);
  if (buffer == kJoeNoHandle) return -1;
  joeString_set(buffer, chars, length);
  // The old buffer is destroyed only after the new one is filled, so a failure keeps the content.
  if (content != kJoeNoHandle) joeString_destroy(content);
  setField(h, FIELD(content), buffer);
  return 0;
}

int32_t joeText_setContent(int32_t h, const uint16_t* chars, int32_t length) {
  // storeContent sends nothing. The content message sent here lets the base handler clamp the
  // caret and repaint.
  if (joeText_storeContent(h, chars, length) != 0) return -1;
  joeComponent_send(h, kJoeMsgTextContent, getField(h, FIELD(content)));
  return 0;
}

int32_t joeText_insert(int32_t h, const uint16_t* chars, int32_t count, int32_t position) {
  requireChars(chars, count);
  int32_t content = getField(h, FIELD(content));
  const int32_t maximum = getField(h, FIELD(maxSize));
  // Summed in 64 bits so that length + count cannot overflow before the checks.
  const int64_t grown = static_cast<int64_t>(contentLength(content)) + count;
  if (maximum != kJoeTextNoMaximum) {
    if (grown > maximum) joeError_raise(kJoeErrorArgument);
    if (content == kJoeNoHandle) joeError_raise(kJoeErrorState);
  } else if (content == kJoeNoHandle || joeString_capacity(content) < grown) {
    if (grown > kJoeStringCapacityLimit) joeError_raise(kJoeErrorArgument);
    const int32_t buffer = bufferWith(static_cast<int32_t>(grown), content, contentLength(content));
    if (buffer == kJoeNoHandle) return -1;
    if (content != kJoeNoHandle) joeString_destroy(content);
    content = buffer;
    setField(h, FIELD(content), content);
  }
  joeString_insert(content, chars, count, position);
  joeComponent_send(h, kJoeMsgTextContent, content);
  return 0;
}

void joeText_delete(int32_t h, int32_t position, int32_t count) {
  const int32_t content = getField(h, FIELD(content));
  // A count of 0 needs no content. The content message is sent even then, with kJoeNoHandle when
  // there is none.
  if (count != 0) {
    if (content == kJoeNoHandle) joeError_raise(kJoeErrorState);
    joeString_delete(content, position, count);
  }
  joeComponent_send(h, kJoeMsgTextContent, content);
}

int32_t joeText_getContent(int32_t h) { return getField(h, FIELD(content)); }

int32_t joeText_setMaxSize(int32_t h, int32_t size) {
  // Any size below the no-maximum value is error 3.
  if (size < kJoeTextNoMaximum) joeError_raise(kJoeErrorArgument);
  const int32_t old = getField(h, FIELD(maxSize));
  if (size == old) return size;
  // Clamped to the editor's limit, then compared again. E.g. old 100, limit 100, asked 200 gives
  // 100, returned with nothing changed.
  if (size != kJoeTextNoMaximum && size > JoeTextEditor_maxSize()) size = JoeTextEditor_maxSize();
  if (size == old) return size;
  // Removing the maximum is only reported; the buffer keeps its capacity and the old maximum stays
  // in force.
  if (size == kJoeTextNoMaximum) {
    // Reported, not stored: the buffer keeps its capacity and the old
    // maximum stays in force.
    joeComponent_send(h, kJoeMsgTextMaxSize, size, old);
    return size;
  }
  const int32_t content = getField(h, FIELD(content));
  // kept is the smaller of the content length and the new size. E.g. 8 characters and size 5 give
  // a buffer of capacity 5 holding the first 5, and a caret at 7 moves to 5.
  const int32_t kept = contentLength(content) < size ? contentLength(content) : size;
  const int32_t buffer = bufferWith(size, content, kept);
  if (buffer == kJoeNoHandle) return -1;
  if (content != kJoeNoHandle) joeString_destroy(content);
  joeComponent_requestRepaint(h);
  setField(h, FIELD(maxSize), size);
  setField(h, FIELD(content), buffer);
  if (getField(h, FIELD(caret)) > kept) setField(h, FIELD(caret), kept);
  joeComponent_send(h, kJoeMsgTextMaxSize, size, old);
  return size;
}

int32_t joeText_getMaxSize(int32_t h) { return getField(h, FIELD(maxSize)); }

int32_t joeText_setInputModeText(int32_t h, const uint16_t* chars, int32_t length) {
  // setInputModeText clears the input-mode flag first; the KeepFlag variant leaves it as it is.
  joeText_setInputModeFlag(h, 0);
  return joeText_setInputModeTextKeepFlag(h, chars, length);
}
int32_t joeText_setInputModeTextKeepFlag(int32_t h, const uint16_t* chars, int32_t length) {
  return replaceFixed(h, FIELD(inputModeText), kJoeMsgTextInputModeText, chars, length);
}
int32_t joeText_getInputModeText(int32_t h) { return getField(h, FIELD(inputModeText)); }
int32_t joeText_setTitle(int32_t h, const uint16_t* chars, int32_t length) {
  return replaceFixed(h, FIELD(title), kJoeMsgTextTitle, chars, length);
}
int32_t joeText_getTitle(int32_t h) { return getField(h, FIELD(title)); }

void joeText_setEditable(int32_t h, int32_t on) { setFlag(h, FIELD(editable), kJoeMsgTextEditable, on); }
int32_t joeText_getEditable(int32_t h) { return getField(h, FIELD(editable)); }
void joeText_setConstraint(int32_t h, int32_t constraint) {
  // Constraints and capital modes must lie in 0 up to their limit, exclusive, else error 3.
  if (constraint < 0 || constraint >= kJoeConstraintLimit) joeError_raise(kJoeErrorArgument);
  notifyField(h, FIELD(constraint), kJoeMsgTextConstraint, constraint);
}
int32_t joeText_getConstraint(int32_t h) { return getField(h, FIELD(constraint)); }
void joeText_setInputModeFlag(int32_t h, int32_t on) {
  setFlag(h, FIELD(inputModeFlag), kJoeMsgTextInputModeFlag, on);
}
int32_t joeText_getInputModeFlag(int32_t h) { return getField(h, FIELD(inputModeFlag)); }
void joeText_setPassword(int32_t h, int32_t on) { setFlag(h, FIELD(password), kJoeMsgTextPassword, on); }
int32_t joeText_getPassword(int32_t h) { return getField(h, FIELD(password)); }
void joeText_setSensitive(int32_t h, int32_t on) { setFlag(h, FIELD(sensitive), kJoeMsgTextSensitive, on); }
int32_t joeText_getSensitive(int32_t h) { return getField(h, FIELD(sensitive)); }
void joeText_setPredictive(int32_t h, int32_t on) {
  setFlag(h, FIELD(predictive), kJoeMsgTextPredictive, on);
}
int32_t joeText_getPredictive(int32_t h) { return getField(h, FIELD(predictive)); }
void joeText_setCapitalMode(int32_t h, int32_t mode) {
  if (mode < 0 || mode >= kJoeCapitalModeLimit) joeError_raise(kJoeErrorArgument);
  notifyField(h, FIELD(capitalMode), kJoeMsgTextCapitalMode, mode);
}
int32_t joeText_getCapitalMode(int32_t h) { return getField(h, FIELD(capitalMode)); }
void joeText_setLineBreak(int32_t h, int32_t on) { setFlag(h, FIELD(lineBreak), kJoeMsgTextLineBreak, on); }
int32_t joeText_getLineBreak(int32_t h) { return getField(h, FIELD(lineBreak)); }
void joeText_setCaret(int32_t h, int32_t position) {
  // The caret may be 0 to the length inclusive, i.e. after the last character. Setting it sends no
  // message.
  if (position < 0 || position > contentLength(getField(h, FIELD(content))))
    joeError_raise(kJoeErrorArgument);
  setField(h, FIELD(caret), position);
}
int32_t joeText_getCaret(int32_t h) { return getField(h, FIELD(caret)); }
int32_t joeText_isEditorOpen(int32_t h) { return getField(h, FIELD(editorOpen)); }

int32_t joeText_baseHandler(const JoeMessage* message) {
  const int32_t h = message->component;
  switch (message->code) {
    case kJoeMsgState:
      // The text state rule runs before the base handler answers the state message.
      answerTextState(h, message->args[0], message->args[1]);
      return joeComponent_baseHandler(message);
    case kJoeMsgTextContent: {
      // After any content change, a caret beyond the new length is pulled back; e.g. caret 6 after
      // deleting down to 4 becomes 4. Then a repaint is asked for.
      const int32_t length = contentLength(getField(h, FIELD(content)));
      if (getField(h, FIELD(caret)) > length) setField(h, FIELD(caret), length);
      joeComponent_requestRepaint(h);
      return 0;
    }
    // These settings need no work in the base handler and are answered 0.
    case kJoeMsgTextMaxSize:
    case kJoeMsgTextConstraint:
    case kJoeMsgTextInputModeText:
    case kJoeMsgTextEditable:
    case kJoeMsgTextPassword:
    case kJoeMsgTextSensitive:
    case kJoeMsgTextPredictive:
    case kJoeMsgTextCapitalMode:
    case kJoeMsgTextTitle:
      return 0;
    default:
      return joeComponent_baseHandler(message);
  }
}

int32_t joeText_editorQuery(int32_t h, int32_t index, int32_t ch) {
  // The editor's per-character verdict, nonzero when the character at the index is accepted.
  return JoeTextEditor_acceptChar(h, index, ch);
}

void joeText_editorClosed(int32_t h) {
  // Only an editor the component opened counts. A component without activate-on-focus returns to
  // the focused state; one with it keeps its state.
  if (getField(h, FIELD(editorOpen)) == 0) return;
  if (joeComponent_getActivateOnFocus(h) == 0) joeComponent_setState(h, kJoeStateFocused);
}

#undef FIELD
