// Toolkit events: how a component tells Java that something happened, and
// how work is deferred to the Java event thread.
//
// An event {type, target, code, p1..p4} travels with a response handler,
// which Java runs later with the record {eventID, component, type,
// p1..p4}; events that need no answer carry joeEvent_emptyHandler. A post
// goes to the target's event hook first; when the hook is unset or answers
// 0, to the one toolkit-wide listener. The module's start installs a
// listener that raises error 5 (nothing may be posted before the GUI event
// bridge is in place); the start-up native installs the bridge.
#pragma once

#include <cstdint>

struct JoeEvent {
  int32_t type;
  int32_t target;
  int32_t code;
  int32_t params[4];
};
static_assert(sizeof(JoeEvent) == 28);

// The record a response handler receives.
struct JoeEventRecord {
  int32_t eventId;
  int32_t component;
  int32_t type;
  int32_t params[4];
};
static_assert(sizeof(JoeEventRecord) == 28);

using JoeResponseHandler = int32_t (*)(const JoeEventRecord* record);
using JoeEventHook = int32_t (*)(JoeResponseHandler handler, const JoeEvent* event);
using JoeEventListener = int32_t (*)(JoeResponseHandler handler, const JoeEvent* event, uint32_t* cell);

int32_t joeEvent_moduleInit(int32_t count, const char* const* options);
int32_t joeEvent_moduleFin();

// Does nothing: 0.
int32_t joeEvent_emptyHandler(const JoeEventRecord* record);

// A null listener raises error 3.
void joeEvent_setListener(JoeEventListener listener);
JoeEventListener joeEvent_getListener();

// Delivers the event; a null handler raises error 5.
int32_t joeEvent_post(JoeResponseHandler handler, const JoeEvent* event);
int32_t joeEvent_postFull(JoeResponseHandler handler, int32_t type, int32_t component, int32_t code,
                          int32_t p1, int32_t p2, int32_t p3, int32_t p4);
// A deferred call: {0, component, 0x10004} with the handler.
int32_t joeEvent_postCall(JoeResponseHandler handler, int32_t component);
// Type 0 and the empty handler.
int32_t joeEvent_postCode(int32_t component, int32_t code, int32_t p1 = 0, int32_t p2 = 0, int32_t p3 = 0);

// One takeover of the listener at a time: an open pop-up window or a shown
// command menu draws its own repaint requests. Taking saves the listener in
// force and installs the given one; a second takeover while one is in force
// raises error 5. Giving back restores the saved listener when the takeover
// in force is the given listener's, and does nothing otherwise.
void joeEvent_takeListener(JoeEventListener listener);
void joeEvent_giveListenerBack(JoeEventListener listener);
// 1 while the listener holds the takeover.
int32_t joeEvent_isTakenBy(JoeEventListener listener);
// Hands the event to the listener the takeover saved.
int32_t joeEvent_passToSaved(JoeResponseHandler handler, const JoeEvent* event);
// Runs the event's response handler at once, as Java would: its answer.
int32_t joeEvent_respond(JoeResponseHandler handler, const JoeEvent* event);
