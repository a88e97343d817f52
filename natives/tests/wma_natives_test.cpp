// The SMS connection natives over recording fakes of the porting functions
// (the segment counts are the port's own): the open mapping, the list that
// the end of the application closes, what a send hands the port, how a
// received message fills its object, and the event thread's queue.
#include "natives/wma_natives.h"

#include <string>
#include <vector>

#include "natives/tests/rms_natives_fixture.h"
#include "port/jk_wma.h"
#include "port/vm_sync.h"
#include "port/wma_text.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"
#include "vm/core/startup/vm_control.h"
#include "vm/services/events/event_queue.h"
#include "vm/services/lifecycle/vm_hooks.h"

namespace {

// Tests the SMS connection natives against fake port functions defined here, which record each
// call as a line in gCalls and keep each sent message in gSent. The fakes answer by fixed rules:
// the open result depends on the URL, connection 17 has two messages to hand out (counted by
// gReceived), and connection 99 fails its sends. SetUp clears this shared state and calls
// nativeInitialize before each test. The tests check the exception each failed open leaves
// pending, the closing of open connections by the Stopped hook, the message given to send, segment
// counts, the filled received-message object and the event queue.
std::vector<std::string> gCalls;

// binarySet and textSet record whether the message's pointers were non-null, apart from their
// lengths.
struct Sent {
  int32_t type;
  std::string address;
  std::string binary;
  std::u16string text;
  bool binarySet;
  bool textSet;
};
std::vector<Sent> gSent;

// What the fake's receive hands out: a text and a binary message.
int32_t gReceived = 0;

}  // namespace

// Opens answer by URL: "ok" id 17, "ok2" id 18, "sec" -1, "nf" -3, "io" -2,
// anything else -4.
int32_t JkWmaOpen(const uint8_t* url, int32_t length, int32_t* id) {
  // The URL arrives as a byte pointer and length with no terminating zero, so the string is built
  // from the length.
  const std::string u(reinterpret_cast<const char*>(url), static_cast<size_t>(length));
  gCalls.push_back("open " + u);
  *id = -1;
  if (u == "ok" || u == "ok2") {
    *id = u == "ok" ? 17 : 18;
    return 0;
  }
  // Unmatched URLs fall to -4, which the open test expects to surface as an IOException.
  return u == "sec" ? -1 : u == "nf" ? -3 : u == "io" ? -2 : -4;
}
int32_t JkWmaClose(int32_t id) {
  gCalls.push_back("close " + std::to_string(id));
  return 0;
}
int32_t JkWmaSend(int32_t id, const JkWmaMessage* m) {
  gCalls.push_back("send " + std::to_string(id));
  Sent s{m->type,
         std::string(reinterpret_cast<const char*>(m->address.get()), static_cast<size_t>(m->addressLength)),
         "",
         u"",
         static_cast<bool>(m->binary),
         static_cast<bool>(m->text)};
  if (m->binary)
    s.binary.assign(reinterpret_cast<const char*>(m->binary.get()), static_cast<size_t>(m->binaryLength));
  if (m->text)
    s.text.assign(reinterpret_cast<const char16_t*>(m->text.get()), static_cast<size_t>(m->textLength));
  // The address buffer must hold a zero right after its addressLength bytes.
  EXPECT_EQ(m->address.get()[m->addressLength], 0) << "the address ends with a zero";
  gSent.push_back(s);
  // Only connection 99 fails a send, with -1, which the native passes back to its caller.
  return id == 99 ? -1 : 0;
}
// The first call describes a 4-unit text message of type 1 and the second a 3-byte binary message
// of type 2, both with the 14-byte address; after two receives it answers -6, and any connection
// but 17 answers -4.
int32_t JkWmaGetReceivedMessageInfo(int32_t id, JkWmaMessage* info) {
  gCalls.push_back("info " + std::to_string(id));
  if (id != 17) return -4;
  if (gReceived >= 2) return -6;
  info->type = gReceived == 0 ? 1 : 2;
  info->addressLength = 14;
  info->textLength = gReceived == 0 ? 4 : 0;
  info->binaryLength = gReceived == 0 ? 0 : 3;
  return 0;
}
int32_t JkWmaReceiveMessage(int32_t id, JkWmaMessage* m) {
  gCalls.push_back("receive " + std::to_string(id));
  // The native must size the address, text and binary buffers from the info answer, since these
  // copies trust those lengths.
  std::memcpy(m->address.get(), "sms://+1555000", static_cast<size_t>(m->addressLength));
  if (gReceived == 0) {
    EXPECT_EQ(m->textLength, 4);
    const char16_t text[] = u"hi \u03A9";
    // Eight bytes are the four UTF-16 units of the text.
    std::memcpy(m->text.get(), text, 8);
    m->timeAvailable = 1;
    // The time stamp comes in two 32-bit halves, high then low.
    m->timeHigh = 0x18B;
    m->timeLow = 0xCFE56800;
  } else {
    EXPECT_EQ(m->binaryLength, 3);
    std::memcpy(m->binary.get(), "\0\1\xFF", 3);
    m->timeAvailable = 0;
  }
  m->type = gReceived == 0 ? 1 : 2;
  ++gReceived;
  return 0;
}
// Connection 17 may receive, 18 may not, and any other answers -4.
int32_t JkWmaIsPermittedToReceive(int32_t id) { return id == 17 ? 1 : id == 18 ? 0 : -4; }

namespace {

#define SMS(name) Java_jp_co_orvex_cldc_wireless_messaging_SMSConnectionImpl_##name
constexpr char kMessageClass[] = "jp/co/orvex/cldc/wireless/messaging/JktWmaMessage";

class WmaNativesTest : public RmsNativesTest {
 protected:
  void SetUp() override {
    RmsNativesTest::SetUp();
    gCalls.clear();
    gSent.clear();
    gReceived = 0;
    // Each test starts from a fresh initialisation, which also empties the list of open
    // connections.
    EXPECT_EQ(call(SMS(nativeInitialize), {}), 0);
  }
};

TEST_F(WmaNativesTest, OpenMapsThePortsAnswers) {
  struct Row {
    const char* url;
    int32_t result;
    const char* pending;
  };
  // Every failed open answers -1, and the exception depends on the port code: -1 security, -3
  // connection not found, -2 and -4 IO.
  const Row rows[] = {{"ok", 17, ""},
                      {"sec", -1, "java/lang/SecurityException"},
                      {"nf", -1, "javax/microedition/io/ConnectionNotFoundException"},
                      {"io", -1, "java/io/IOException"},
                      {"bad", -1, "java/io/IOException"}};
  for (const Row& row : rows) {
    EXPECT_EQ(call(SMS(nativeSmsOpen), {bytes(0, row.url)}), row.result) << row.url;
    EXPECT_EQ(takePending(), row.pending) << row.url;
  }
  gCalls.clear();
  // A null URL leaves a NullPointerException pending before any port call.
  call(SMS(nativeSmsOpen), {0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
  EXPECT_TRUE(gCalls.empty()) << "a null URL reaches no port";
  EXPECT_EQ(call(SMS(nativeSmsIsPermittedToReceive), {17}), 1);
  EXPECT_EQ(call(SMS(nativeSmsIsPermittedToReceive), {18}), 0);
  // The port's -4 for an unknown connection reads as 0, not permitted.
  EXPECT_EQ(call(SMS(nativeSmsIsPermittedToReceive), {5}), 0);
}

TEST_F(WmaNativesTest, TheEndOfTheApplicationClosesEveryConnection) {
  EXPECT_EQ(call(SMS(nativeSmsOpen), {bytes(0, "ok")}), 17);
  EXPECT_EQ(call(SMS(nativeSmsOpen), {bytes(0, "ok2")}), 18);
  EXPECT_EQ(call(SMS(nativeSmsOpen), {bytes(0, "bad")}), -1);
  takePending();
  gCalls.clear();
  vsVmHooks_call(VsVmHookKind::Stopped);
  // The Stopped hook closes connections in the reverse order of opening, and the failed open was
  // never listed.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"close 18", "close 17"}));
  gCalls.clear();
  vsVmHooks_call(VsVmHookKind::Stopped);
  EXPECT_TRUE(gCalls.empty()) << "closed once";
  // A connection closed by the MIDlet is not closed again.
  EXPECT_EQ(call(SMS(nativeSmsOpen), {bytes(0, "ok")}), 17);
  EXPECT_EQ(call(SMS(nativeSmsOpen), {bytes(0, "ok2")}), 18);
  EXPECT_EQ(call(SMS(nativeSmsClose), {17}), 0);
  gCalls.clear();
  vsVmHooks_call(VsVmHookKind::Stopped);
  // Closing 17 by nativeSmsClose removes it from the list, so only 18 is left for the hook.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"close 18"}));
  // A second initialisation in the run keeps one hook and forgets the list.
  EXPECT_EQ(call(SMS(nativeSmsOpen), {bytes(0, "ok")}), 17);
  // Reinitialising empties the list while connection 17 stays open at the port, so the hook closes
  // nothing.
  EXPECT_EQ(call(SMS(nativeInitialize), {}), 0);
  gCalls.clear();
  vsVmHooks_call(VsVmHookKind::Stopped);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(WmaNativesTest, SendHandsThePortTheMessage) {
  const VmWord address = bytes(0, "sms://+15550002:5000");
  const VmWord data = bytes(1, std::string("\0\1\2", 3));
  // Send parameters are connection, type, address, binary payload and a text block; type 2 here
  // carries the binary payload.
  EXPECT_EQ(call(SMS(nativeSmsSend), {17, 2, address, data, 0}), 0);
  // nativeSmsCopyText answers a non-zero block handle that send takes in place of a string and
  // that must be freed after use.
  const int32_t block = call(SMS(nativeSmsCopyText), {string(2, "hi")});
  ASSERT_NE(block, 0);
  EXPECT_EQ(call(SMS(nativeSmsSend), {17, 1, address, 0, static_cast<VmWord>(block)}), 0);
  call(SMS(nativeSmsFreeText), {static_cast<VmWord>(block)});
  EXPECT_EQ(call(SMS(nativeSmsSend), {99, 2, address, 0, 0}), -1) << "the port's answer";
  // A null address answers kJkWmaError without reaching the port, which is why gSent holds only
  // three sends.
  EXPECT_EQ(call(SMS(nativeSmsSend), {17, 2, 0, data, 0}), kJkWmaError) << "no address";
  ASSERT_EQ(gSent.size(), 3u);
  EXPECT_EQ(gSent[0].type, 2);
  EXPECT_EQ(gSent[0].address, "sms://+15550002:5000");
  EXPECT_EQ(gSent[0].binary, std::string("\0\1\2", 3));
  EXPECT_FALSE(gSent[0].textSet);
  EXPECT_EQ(gSent[1].type, 1);
  EXPECT_EQ(gSent[1].text, u"hi");
  EXPECT_FALSE(gSent[1].binarySet);
  // gSent[2] is the send on connection 99, which had no payload.
  EXPECT_FALSE(gSent[2].binarySet);
  // Nothing stays pinned: the unlock has nothing to release.
  gCalls.clear();
  // nativeSmsUnlockMessage calls no port function, with or without a payload.
  call(SMS(nativeSmsUnlockMessage), {address, 0});
  call(SMS(nativeSmsUnlockMessage), {address, data});
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(takePending(), "");
}

TEST_F(WmaNativesTest, SegmentsCountThePayload) {
  const VmWord address = bytes(0, "sms://+1:5000");
  // In these cases 216 bytes fit one binary segment and 217 need two; 108 chars fit one text
  // segment and 109 need two.
  EXPECT_EQ(call(SMS(nativeSmsNumberOfSegmentsBinaryMessage), {17, address, bytes(1, std::string(216, 'x'))}),
            1);
  EXPECT_EQ(call(SMS(nativeSmsNumberOfSegmentsBinaryMessage), {17, address, bytes(1, std::string(217, 'x'))}),
            2);
  // A null payload still counts as one segment.
  EXPECT_EQ(call(SMS(nativeSmsNumberOfSegmentsBinaryMessage), {17, address, 0}), 1);
  EXPECT_EQ(call(SMS(nativeSmsNumberOfSegmentsTextMessage), {17, address, string(2, std::string(108, 'a'))}),
            1);
  EXPECT_EQ(call(SMS(nativeSmsNumberOfSegmentsTextMessage), {17, address, string(2, std::string(109, 'a'))}),
            2);
  EXPECT_EQ(call(SMS(nativeSmsNumberOfSegmentsTextMessage), {17, address, 0}), 1);
  // 300 chars give 3 segments, and the by-URL forms answer 0 when the first URL is null.
  EXPECT_EQ(call(SMS(nativeSmsNumberOfSegmentsByUrlTextMessage),
                 {address, address, string(2, std::string(300, 'a'))}),
            3);
  EXPECT_EQ(call(SMS(nativeSmsNumberOfSegmentsByUrlBinaryMessage), {address, address, bytes(1, "x")}), 1);
  EXPECT_EQ(call(SMS(nativeSmsNumberOfSegmentsByUrlBinaryMessage), {0, address, bytes(1, "x")}), 0);
  EXPECT_EQ(call(SMS(nativeSmsNumberOfSegmentsByUrlTextMessage), {0, address, string(2, "x")}), 0);
  // A payload one byte over kWmaMaxPayload answers 0 instead of a segment count.
  EXPECT_EQ(call(SMS(nativeSmsNumberOfSegmentsBinaryMessage),
                 {17, address, bytes(1, std::string(kWmaMaxPayload + 1, 'x'))}),
            0);
}

TEST_F(WmaNativesTest, ReceiveFillsTheMessageObject) {
  // The message object is made in slot 3, and the object passed to receive is taken from there.
  ASSERT_EQ(vsNativeMethod_newObjectByName(kMessageClass, &rms_test::gSlots[3]), 0) << takePending();
  const VmWord message = rms_test::gSlots[3];
  EXPECT_EQ(call(SMS(nativeSmsHasMessage), {17}), 1);
  EXPECT_EQ(call(SMS(nativeSmsReceiveMessage), {17, message}), 0);
  // The reference is read from slot 3 again after the call before its fields are read.
  VmRef m = rms_test::gSlots[3];
  EXPECT_EQ(vsNativeMethod_getFieldByName("type", "I", m), 1);
  EXPECT_EQ(text(vsNativeMethod_getObjectFieldByName("address", "Ljava/lang/String;", m)), "sms://+1555000");
  EXPECT_EQ(vsNativeMethod_getFieldByName("timeStampAvailable", "Z", m), 1);
  EXPECT_EQ(vsNativeMethod_getFieldByName("timeStampHigh", "I", m), 0x18B);
  // 0xCFE56800 exceeds the int32 range, so the low half is compared as unsigned.
  EXPECT_EQ(static_cast<uint32_t>(vsNativeMethod_getFieldByName("timeStampLow", "I", m)), 0xCFE56800u);
  const VmRef payloadText = vsNativeMethod_getObjectFieldByName("payloadText", "Ljava/lang/String;", m);
  ASSERT_NE(payloadText, 0u);
  EXPECT_EQ(vsNativeMethod_getStringLength(&payloadText), 4);
  EXPECT_EQ(vsNativeMethod_getObjectFieldByName("payloadData", "[B", m), 0u);

  // The second receive gives the binary message, sets no time stamp and leaves payloadText null.
  EXPECT_EQ(call(SMS(nativeSmsReceiveMessage), {17, message}), 0);
  m = rms_test::gSlots[3];
  EXPECT_EQ(vsNativeMethod_getFieldByName("type", "I", m), 2);
  EXPECT_EQ(vsNativeMethod_getFieldByName("timeStampAvailable", "Z", m), 0);
  EXPECT_EQ(arrayText(vsNativeMethod_getObjectFieldByName("payloadData", "[B", m)),
            std::string("\0\1\xFF", 3));
  EXPECT_EQ(vsNativeMethod_getObjectFieldByName("payloadText", "Ljava/lang/String;", m), 0u)
      << "the other is null";

  EXPECT_EQ(call(SMS(nativeSmsHasMessage), {17}), 0);
  // After both messages, nativeSmsHasMessage answers 0 and receive passes the port's -6 back,
  // while an unknown connection gives -4.
  EXPECT_EQ(call(SMS(nativeSmsReceiveMessage), {17, message}), -6);
  EXPECT_EQ(call(SMS(nativeSmsReceiveMessage), {5, message}), -4);
  // A null message object leaves a NullPointerException pending.
  call(SMS(nativeSmsReceiveMessage), {17, 0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
}

TEST_F(WmaNativesTest, TheEventThreadServesTheMessagingQueue) {
  // The queue needs the sync layer, an initialised event store and a running VM before
  // initEventQueue.
  ASSERT_TRUE(VmSyncCreate());
  vsK6Event_initialize();
  vsVmState().running = 1;
  const int32_t thread = call(Java_jp_co_orvex_cldc_wireless_messaging_WmaEventThread_initEventQueue, {});
  // The answer is a handle whose masked kind bits mark it as a UI event thread.
  EXPECT_EQ(thread & kVsEventKindMask, kVsEventKindUi);
  int32_t accepted = 0;
  for (int32_t i = 0; i < 21; ++i)
    accepted +=
        call(Java_jp_co_orvex_cldc_wireless_messaging_WmaEventThread_postEvent, {static_cast<VmWord>(i), 3});
  EXPECT_EQ(accepted, 20) << "a ring of 60 words holds 20 events";
  EXPECT_EQ(vsK6Event_hasEvent(thread), 1);
  int32_t count = 0;
  const uint32_t* words = vsK6Event_getNextEvent(thread, &count);
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(count, 3);
  // The first event, posted with 0 and 3, comes out as the three words 0, 3 and 0.
  EXPECT_EQ(words[0], 0u);
  EXPECT_EQ(words[1], 3u);
  EXPECT_EQ(words[2], 0u);
  // The sync layer created at the start is deleted here, since the fixture does not do it.
  VmSyncDelete();
}

}  // namespace
