// Component classes: messages, handler slots and the base answers.
//
// A message {component, code, four arguments} goes to the component's class
// handler, the dispatcher of its module, which calls slot[code] of the
// module's class record. A class record is N handler slots (function words)
// followed by the module's own functions and look data; its init fills
// every slot with the module's default handler and overrides a few. The
// default handler answers the module's codes and passes the rest to
// joeComponent_baseHandler. Codes 0..26 are the base's (joe_defs.h), codes
// from 27 up the class's.
#pragma once

#include <cstdint>

struct JoeMessage {
  int32_t component;
  int32_t code;
  int32_t args[4];
};
static_assert(sizeof(JoeMessage) == 24);

using JoeClassHandler = int32_t (*)(const JoeMessage* message);

// Sends {h, code, a1..a4} to the component's class handler.
int32_t joeComponent_send(int32_t h, int32_t code, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0,
                          int32_t a4 = 0);
// The same through a handler in hand (right after creation).
int32_t joeClass_call(JoeClassHandler handler, int32_t h, int32_t code, int32_t a1 = 0, int32_t a2 = 0,
                      int32_t a3 = 0, int32_t a4 = 0);

// Fills `count` slots with the handler.
void joeClass_fillSlots(uint32_t* slots, int32_t count, JoeClassHandler handler);
// Calls slot[code]; a code outside 0..count-1 raises error 3.
int32_t joeClass_dispatch(const uint32_t* slots, int32_t count, const JoeMessage* message);

// The base answers to codes 0..26; 27 and up ask for a repaint.
int32_t joeComponent_baseHandler(const JoeMessage* message);
