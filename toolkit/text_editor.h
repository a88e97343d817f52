// The native text editor: the full-screen, key-driven editor that opens
// over an active text box. One editor is open at a time; its state is one
// static record among the VM variables.
//
// It holds one buffer of at most 512 UTF-16 characters, enters characters
// by multi-tap on the twelve keypad keys in mode "A" or by digit in mode
// "1", moves a block cursor over a wrapped grid of equal cells (the widest
// keypad character's width by the font height) and labels the soft keys
// "OK" and the mode. It draws straight onto the screen surface inside one
// screen lock per key and reaches the VM window only through the soft-key
// functions. Leaving the active state writes the text back into the box,
// which tells Java with 0x10008; a change the MIDlet makes to the content
// while the editor is open closes it without writing back (the MIDlet's
// text wins); a box destroyed while edited closes it silently.
//
// The box class's handler slots 14 and 27..37 and its active key handler
// stay the editor's once it has opened: for any component but the one
// being edited they hand on to the text box's own handlers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/component.h"

// What the text box hands the editor at open (19 words; addresses as VM
// words, 0 with a length of 0 for none).
struct TextEditorOpenRequest {
  uint32_t text;
  int32_t length;
  int32_t maxSize;  // -1: the editor's limit
  int32_t constraint;
  int32_t lineBreak;
  int32_t password;
  int32_t sensitive;
  int32_t predictive;
  int32_t capitalMode;
  uint32_t inputModeText;
  int32_t inputModeLength;
  int32_t area[4];  // x, y, width, height on the screen
  int32_t font;
  uint32_t staticWord;
  uint32_t title;
  int32_t titleLength;
};
static_assert(sizeof(TextEditorOpenRequest) == 19 * 4);
static_assert(offsetof(TextEditorOpenRequest, area) == 11 * 4 &&
              offsetof(TextEditorOpenRequest, title) == 17 * 4);

// Input modes and their soft-key labels "A" and "1".
enum : int32_t {
  kJoeEditorModeAlpha = 1,
  kJoeEditorModeNumeric = 2,
};
// The last-key word when no keypad key is composing.
inline constexpr int32_t kJoeEditorNoKey = 65535;

// Writes the trace line "JgurInit" and closes the editor's state: 0.
int32_t JgurInit(int32_t count, const char* const* options);

// Opens the editor over a text box (kind 8, else the platform error 1).
void JoeTextEditor_begin(int32_t component);
void JoeTextEditor_open(const TextEditorOpenRequest* request);
int32_t JoeTextEditor_keyListener(const JoeKeyRecord* key);
int32_t JoeTextEditor_handleKey(const JoeKeyRecord* key);
int32_t JoeTextEditor_componentHandler(const JoeMessage* message);
// Returns the box to state 2, which closes the editor through end.
void JoeTextEditor_finish(int32_t component);
// Closes the editor open on the component and writes its text back: 27 to
// the box's default handler, then 0x10008 with the content. Nothing for
// another component.
void JoeTextEditor_end(int32_t component);
// Closes the editor open on the component without writing back or posting.
void JoeTextEditor_abandon(int32_t component);
int32_t JoeTextEditor_maxSize();
int32_t JoeTextEditor_acceptChar(int32_t component, int32_t index, int32_t ch);
// The component being edited, -1 when the editor is closed.
int32_t JoeTextEditor_activeComponent();

// The editor's state as the tests read it.
struct JoeTextEditorView {
  const uint16_t* buffer;
  int32_t length;
  int32_t cursor;
  int32_t mode;
  int32_t firstVisible;
  int32_t cell;
  int32_t lineHeight;
  int32_t area[4];
};
void JoeTextEditor_getView(JoeTextEditorView* out);
