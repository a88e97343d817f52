// The SMS porting functions that the messaging natives call on the VM
// thread. Connections are ids 1-32767; a server connection ("sms://:port")
// holds a Sentrel port and receives, a client connection ("sms://+n[:port]")
// only sends. Completion and arrival reach the VM as wireless-messaging
// events {connection id, kind, 0} (AmNotifyWmaEvent): kind 1 sent, 3 a
// message arrived for the connection's port, 4 the send failed.
//
// Results: 0 done; -1 a reserved port (send, server open); -4 an unknown id,
// a URL that is not an SMS URL (port/wma_text.h), a server connection that
// exists already, no free id, or any failure of the daemon; -6 nothing
// received for the connection's port.
//
// Message record (10 words, made by the natives for one call): the same
// layout carries a message to send, the information on the next received
// message and the received message itself.
//
//   | type | address | address length | time available | time high |
//   | time low | binary length | binary | text length (UTF-16 units) | text |
//
// For sending, the address is the destination URL (its length counts, not
// a terminating zero) and the time is taken at sending. The info fills
// type, address length, and the text length (text) or binary length
// (binary). The receive copies at most the record's lengths into its
// buffers, sets the time and its flag (0 for a message without a time) and
// removes the message.
//
// The x86-64 port does the work through Sentrel (port/wap_sms.h); other
// programs link the test port's stand-ins, whose open answers -4.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ce/substrate/vm_word.h"

inline constexpr int32_t kJkWmaEventSent = 1;
inline constexpr int32_t kJkWmaEventReceived = 3;
inline constexpr int32_t kJkWmaEventFailed = 4;

inline constexpr int32_t kJkWmaOk = 0;
inline constexpr int32_t kJkWmaReserved = -1;
inline constexpr int32_t kJkWmaError = -4;
inline constexpr int32_t kJkWmaNothing = -6;

struct JkWmaMessage {
  int32_t type;
  VmPtr<uint8_t> address;
  int32_t addressLength;
  int32_t timeAvailable;
  uint32_t timeHigh;
  uint32_t timeLow;
  int32_t binaryLength;
  VmPtr<uint8_t> binary;
  int32_t textLength;
  VmPtr<uint16_t> text;
};
static_assert(sizeof(JkWmaMessage) == 40, "10 words");
static_assert(offsetof(JkWmaMessage, timeHigh) == 16 && offsetof(JkWmaMessage, binary) == 28 &&
                  offsetof(JkWmaMessage, text) == 36,
              "message record");

int32_t JkWmaOpen(const uint8_t* url, int32_t length, int32_t* id);
int32_t JkWmaClose(int32_t id);
int32_t JkWmaSend(int32_t id, const JkWmaMessage* message);
int32_t JkWmaGetReceivedMessageInfo(int32_t id, JkWmaMessage* info);
int32_t JkWmaReceiveMessage(int32_t id, JkWmaMessage* message);
// 1 for a server connection, 0 for a client one, -4 for an unknown id.
int32_t JkWmaIsPermittedToReceive(int32_t id);
// Segments of the record's message (port/wma_text.h): by connection or by
// URL alike, as the count does not depend on the destination.
int32_t JkWmaGetNumberOfSegments(int32_t id, const JkWmaMessage* message);
int32_t JkWmaGetNumberOfSegmentsByUrl(const uint8_t* url, int32_t length, const JkWmaMessage* message);
