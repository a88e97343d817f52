// The push-registry porting functions that the push natives call on the VM
// thread, and the two calls by which the port hands results back to the
// natives' push list.
//
// A registration names the port of a server URL "sms://:port"; what the
// daemon starts for it, and for an alarm, is the application manager
// ("Vostel_Dir" + "\Vostel_AMS.exe") with the command line "-N <suite>".
// The registering MIDlet is recorded as the entry text "vendor\tname\tclass"
// (the registration's or alarm's "OtherInfo"). The port keeps no state:
// registrations live in the daemon's registry keys.
//
// Texts cross as UTF-16 (characters, length) pairs owned by the caller for
// the call; the port hands the natives texts it owns for that call only.
//
// Results: 0 done; -3 not an "sms://" URL; -4 the port is registered or
// held already; -6 the port is not registered (the daemon's -5); -8 a
// listing or information failure, or a refused alarm; -100 no such suite,
// or any other refusal of the daemon.
//
// The x86-64 port does the work through Sentrel (port/push_registry.cpp);
// other programs link the test port's stand-ins, which answer -8 (alarm,
// listing, information) or -100 (registration, unregistration).
#pragma once

#include <cstdint>

inline constexpr int32_t kJkPushOk = 0;
inline constexpr int32_t kJkPushNotSms = -3;
inline constexpr int32_t kJkPushInUse = -4;
inline constexpr int32_t kJkPushNotRegistered = -6;
inline constexpr int32_t kJkPushFailed = -8;
inline constexpr int32_t kJkPushRefused = -100;

// Listing flags: only the given suite's registrations; only ports where the
// daemon holds a message.
inline constexpr int32_t kJkPushListThisSuite = 1;
inline constexpr int32_t kJkPushListAvailable = 2;

// Argument records of the calls (host structures on the caller's side, not
// VM records): each text a (characters, length) pair, null and 0 for none.
struct JkPushText {
  const uint16_t* chars;
  int32_t length;
};

// The suite record: name, then vendor.
struct JkPushSuite {
  JkPushText name;
  JkPushText vendor;
};

struct JkPushRegistration {
  JkPushText url;
  JkPushText midlet;
  JkPushText filter;
  JkPushSuite suite;
};

// The alarm time in milliseconds since 1970-01-01 UTC, as two words.
struct JkPushAlarm {
  JkPushText midlet;
  uint32_t timeLow;
  uint32_t timeHigh;
  JkPushSuite suite;
};

// A registration's information: MIDlet class, filter, suite name, vendor.
struct JkPushInfo {
  JkPushText midlet;
  JkPushText filter;
  JkPushSuite suite;
};

// The natives' push list, opaque to the port.
struct JkPushList;

int32_t JkPushRegisterConnection(const JkPushRegistration* registration);
int32_t JkPushUnregisterConnection(const uint16_t* url, int32_t length);
// Hands the registration's four texts to vsPush_fillConnectionInfo.
int32_t JkPushGetConnectionInfo(const uint16_t* url, int32_t length, JkPushList* list);
// Hands each registered URL that the flags keep to vsPush_queueIncoming with
// the suite record; 0, or -8 when the daemon's list cannot be had or a
// hand-over was refused (the walk goes on).
int32_t JkPushListConnections(const JkPushSuite* suite, int32_t flags, JkPushList* list);
// One alarm per MIDlet: the alarm replaces the MIDlet's pending one, whose
// time (milliseconds since 1970, 0 when none) goes to *previous.
int32_t JkPushRegisterAlarm(const JkPushAlarm* alarm, int64_t* previous);

// Defined by the push natives. A listing's URL (mode 1 only): 1 queued or
// passed over (another suite's entry), 0 refused.
int32_t vsPush_queueIncoming(JkPushList* list, const uint16_t* chars, int32_t length,
                             const JkPushSuite* entry);
// A registration's information (mode 2 only, once): 1 stored, 0 refused.
int32_t vsPush_fillConnectionInfo(JkPushList* list, const JkPushInfo* info);
