// The messaging port against a live Sentrel on a fresh device root (phone
// +15550001) and a loopback SMS centre: the port's edge cases, messages
// sent to the device's own server port, refused notifications, a rejected
// send and the bound of the reader's queue.
#include "port/wap_sms.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ce/core/thread.h"
#include "ce/device/init.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/devroot.h"
#include "ce/testing/smscrunner.h"
#include "ce/user/message.h"
#include "ce/user/window.h"
#include "port/jk_wma.h"
#include "port/wma_text.h"
#include "sentrel/client/sentrellib.h"
#include "sentrel/common/errors.h"
#include "tools/testport/test_port_events.h"

namespace {

// The device root is set up with this number, so a message sent to kToServer goes through the SMS
// centre and comes back to this device's own server port.
constexpr char kPhone[] = "+15550001";
constexpr char kServer[] = "sms://:5000";
constexpr char kToServer[] = "sms://+15550001:5000";
// The address a received message reports when this device sent it: the scheme and phone, without a
// port.
constexpr char kSender[] = "sms://+15550001";
// The port of kServer, used where the reader's queue and Sentrel's receive status are read by port
// number.
constexpr uint16_t kPort = 5000;

// Records and their buffers in static storage, below 4 GiB.
JkWmaMessage gRecord;
// receive() checks that the address length announced by info fits these 64 bytes before it asks
// for the message.
uint8_t gAddress[64];
// Shared by sendBinary and receive, so a received payload overwrites the last one sent.
uint8_t gBinary[512];
uint16_t gText[512];
char gUrl[128];

// One received message copied out of the static buffers: binary is filled only for type 2 and text
// only for type 1, so the other field stays empty.
struct Received {
  int32_t type;
  std::string address;
  bool timed;
  std::string binary;
  std::u16string text;
};

class WapSmsTest : public ::testing::Test {
 protected:
  // One device root and one loopback centre serve every test in the suite. Messaging state is
  // process-wide (one server connection per VM), so each test closes the connections it opened.
  static void SetUpTestSuite() {
    setenv("CE_DEVICE_BIN", (vsCeTest_selfDirectory() + "/../bin/cedevice").c_str(), 1);
    centre_ = new CeSmsCentre(vsCeTest_selfDirectory() + "/../bin/smsc");
    ASSERT_TRUE(centre_->started());
    root_ = new CeDeviceRoot();
    ASSERT_EQ(vsCeDevice_init(root_->path(), {kPhone, centre_->address()}), 0);
    ASSERT_EQ(vsCeDevice_link(root_->path(), vsCeTest_selfDirectory() + "/../bin/cedevice", {}), 0);
  }
  // Messaging finishes first, so the reader thread stops polling Sentrel. Then the Sentrel
  // daemon's window is told to close, and the test polls for up to 500 × 20 ms = 10 s until it is
  // gone, before the root and centre are deleted.
  static void TearDownTestSuite() {
    WapSms_finish();
    if (HWND daemon = FindWindowW(u"SentrelClass", u"Sentrel")) {
      PostMessageW(daemon, WM_DESTROY, 0, 0);
      for (int i = 0; i < 500 && FindWindowW(u"SentrelClass", u"Sentrel") != nullptr; ++i) Sleep(20);
    }
    delete root_;
    delete centre_;
  }
  // Recorded events are cleared so that the counts taken by events() start from zero in each test.
  void SetUp() override { vsTestPortEvents_reset(); }

  // The URL is passed as bytes and a length, with no terminator.
  static int32_t open(const std::string& url, int32_t* id) {
    return JkWmaOpen(reinterpret_cast<const uint8_t*>(url.data()), static_cast<int32_t>(url.size()), id);
  }
  static int32_t openOk(const std::string& url) {
    int32_t id = -1;
    EXPECT_EQ(open(url, &id), kJkWmaOk) << url;
    return id;
  }
  // Builds the record in static storage. The address is given by its length, and the copy in gUrl
  // is cut at 127 characters by snprintf.
  static int32_t sendText(int32_t id, const std::string& to, const std::u16string& text) {
    gRecord = {};
    std::snprintf(gUrl, sizeof gUrl, "%s", to.c_str());
    gRecord.type = static_cast<int32_t>(kWmaTypeText);
    gRecord.address = reinterpret_cast<uint8_t*>(gUrl);
    gRecord.addressLength = static_cast<int32_t>(to.size());
    text.copy(reinterpret_cast<char16_t*>(gText), text.size());
    gRecord.text = gText;
    gRecord.textLength = static_cast<int32_t>(text.size());
    return JkWmaSend(id, &gRecord);
  }
  // The same as sendText, but with a binary record whose bytes are copied into gBinary.
  static int32_t sendBinary(int32_t id, const std::string& to, const std::string& data) {
    gRecord = {};
    std::snprintf(gUrl, sizeof gUrl, "%s", to.c_str());
    gRecord.type = static_cast<int32_t>(kWmaTypeBinary);
    gRecord.address = reinterpret_cast<uint8_t*>(gUrl);
    gRecord.addressLength = static_cast<int32_t>(to.size());
    data.copy(reinterpret_cast<char*>(gBinary), data.size());
    gRecord.binary = gBinary;
    gRecord.binaryLength = static_cast<int32_t>(data.size());
    return JkWmaSend(id, &gRecord);
  }
  // The events of kind for the id, waiting for n.
  static size_t events(int32_t id, int32_t kind, size_t n) {
    // The loop asks for `want` events for the id and counts only the messaging ('w') events of the
    // wanted kind. If other events fill the slots, `want` grows by one and the wait repeats. When
    // waitFor returns fewer than `want` events, the count so far is returned. Example: n=1 and the
    // first event is of another kind gives count 0 with size 1, so the loop waits for 2 events.
    for (size_t want = n;; ++want) {
      const std::vector<NetEvent> all = vsTestPortEvents_waitFor(id, want);
      size_t count = 0;
      for (const NetEvent& e : all) count += e.source == 'w' && e.kind == kind ? 1 : 0;
      if (count >= n || all.size() < want) return count;
    }
  }
  // Info, then receive, of the oldest message: -6 when none waits.
  static int32_t receive(int32_t id, Received* out) {
    gRecord = {};
    const int32_t info = JkWmaGetReceivedMessageInfo(id, &gRecord);
    if (info != kJkWmaOk) return info;
    const int32_t type = gRecord.type;
    const int32_t addressLength = gRecord.addressLength;
    const int32_t binaryLength = gRecord.binaryLength;
    const int32_t textLength = gRecord.textLength;
    EXPECT_LE(addressLength, static_cast<int32_t>(sizeof gAddress));
    gRecord = {};
    gRecord.address = gAddress;
    gRecord.addressLength = addressLength;
    gRecord.binary = gBinary;
    gRecord.binaryLength = binaryLength;
    gRecord.text = gText;
    gRecord.textLength = textLength;
    const int32_t answer = JkWmaReceiveMessage(id, &gRecord);
    if (answer != kJkWmaOk) return answer;
    out->type = gRecord.type;
    out->address.assign(reinterpret_cast<char*>(gAddress), static_cast<size_t>(addressLength));
    out->timed = gRecord.timeAvailable != 0;
    // Type 2 is binary and type 1 is text. Only the matching payload is copied, so the other stays
    // empty.
    out->binary.assign(reinterpret_cast<char*>(gBinary), type == 2 ? static_cast<size_t>(binaryLength) : 0);
    out->text.assign(reinterpret_cast<char16_t*>(gText), type == 1 ? static_cast<size_t>(textLength) : 0);
    return answer;
  }

  // Made in SetUpTestSuite and shared by all tests.
  static CeSmsCentre* centre_;
  static CeDeviceRoot* root_;
};

CeSmsCentre* WapSmsTest::centre_ = nullptr;
CeDeviceRoot* WapSmsTest::root_ = nullptr;

TEST_F(WapSmsTest, EdgeCasesOfOpenAndSend) {
  // id starts at 7, so each refusal can be seen to overwrite it with -1.
  int32_t id = 7;
  struct Row {
    const char* url;
    int32_t answer;
  };
  // Two reserved server ports answer kJkWmaReserved. A wrong scheme, a port above 65535, a
  // non-numeric port and an empty URL answer kJkWmaError.
  const Row refused[] = {{"sms://:2948", kJkWmaReserved}, {"sms://:49999", kJkWmaReserved},
                         {"http://:5000", kJkWmaError},   {"sms://:65536", kJkWmaError},
                         {"sms://+1:x", kJkWmaError},     {"", kJkWmaError}};
  for (const Row& row : refused) {
    id = 7;
    EXPECT_EQ(open(row.url, &id), row.answer) << row.url;
    EXPECT_EQ(id, -1) << row.url;
  }
  // A null URL is refused even with a nonzero length.
  EXPECT_EQ(JkWmaOpen(nullptr, 3, &id), kJkWmaError);

  const int32_t server = openOk(kServer);
  // Only one server connection is allowed, on the same port or on any other. The refused one never
  // opens its port in Sentrel.
  EXPECT_EQ(open(kServer, &id), kJkWmaError) << "second server";
  EXPECT_EQ(open("sms://:5001", &id), kJkWmaError) << "second server on another port";
  EXPECT_EQ(Sentrel_CheckRecvStatus(5001), SentrelError_NoSuchPortOpened) << "refused before its port opened";
  // A client connection aimed at this device's own server port. Clients may not receive.
  const int32_t client = openOk(kToServer);
  EXPECT_NE(client, server);
  EXPECT_EQ(JkWmaIsPermittedToReceive(server), 1);
  EXPECT_EQ(JkWmaIsPermittedToReceive(client), 0);

  struct SendRow {
    const char* to;
    int32_t answer;
  };
  // Destinations on reserved ports answer kJkWmaReserved. A destination without a port, one
  // without a phone, and one with a malformed port answer kJkWmaError.
  const SendRow sends[] = {{"sms://+15550001:2948", kJkWmaReserved},
                           {"sms://+15550001:9200", kJkWmaReserved},
                           {"sms://+15550001", kJkWmaError},
                           {"sms://:5000", kJkWmaError},
                           {"sms://+15550001:5x", kJkWmaError}};
  for (const SendRow& row : sends) EXPECT_EQ(sendText(client, row.to, u"x"), row.answer) << row.to;
  // Ids are random, so an id is picked that is unlikely to be open. Example: server 1 gives 2; if
  // the client is 2, the test uses 3.
  const int32_t unknown = server == 1 ? 2 : 1;
  EXPECT_EQ(sendText(unknown == client ? 3 : unknown, kToServer, u"x"), kJkWmaError);
  // With nothing received, info answers kJkWmaNothing for both a client and a server, not an
  // error.
  EXPECT_EQ(JkWmaGetReceivedMessageInfo(client, &gRecord), kJkWmaNothing);
  EXPECT_EQ(JkWmaGetReceivedMessageInfo(server, &gRecord), kJkWmaNothing);
  EXPECT_EQ(JkWmaIsPermittedToReceive(unknown == client ? 3 : unknown), kJkWmaError);
  // A payload the carrier cannot take never reaches Sentrel.
  gRecord = {};
  std::snprintf(gUrl, sizeof gUrl, "%s", kToServer);
  gRecord.type = static_cast<int32_t>(kWmaTypeBinary);
  gRecord.address = reinterpret_cast<uint8_t*>(gUrl);
  gRecord.addressLength = static_cast<int32_t>(std::strlen(kToServer));
  // One byte over kWmaMaxPayload. It is static, like the other records, and send refuses it before
  // opening any Sentrel port.
  static uint8_t big[kWmaMaxPayload + 1];
  gRecord.binary = big;
  gRecord.binaryLength = static_cast<int32_t>(sizeof big);
  EXPECT_EQ(JkWmaSend(client, &gRecord), kJkWmaError);
  // A send Sentrel refuses (a destination over 63 characters) closes the
  // port it opened for the send at once.
  const int source = Sentrel_FindFreePort();
  ASSERT_GT(source, 0);
  // A '+' and 70 digits make a 71-character phone.
  EXPECT_EQ(sendText(client, "sms://+" + std::string(70, '1') + ":5000", u"x"), kJkWmaError);
  EXPECT_EQ(Sentrel_CheckRecvStatus(static_cast<uint16_t>(source)), SentrelError_NoSuchPortOpened);
  EXPECT_EQ(Sentrel_FindFreePort(), source);

  // Closing the server frees the single server slot, so kServer opens again.
  EXPECT_EQ(JkWmaClose(server), kJkWmaOk);
  const int32_t again = openOk(kServer);
  EXPECT_EQ(JkWmaClose(again), kJkWmaOk);
  EXPECT_EQ(JkWmaClose(client), kJkWmaOk);
  // close answers kJkWmaOk for an id that is no longer open.
  EXPECT_EQ(JkWmaClose(client), kJkWmaOk) << "closing twice";
}

TEST_F(WapSmsTest, MessagesReachTheServerPort) {
  const int32_t server = openOk(kServer);
  const int32_t client = openOk(kToServer);
  // Each send waits for its sent event before the next one, so the three arrive in the order sent.
  ASSERT_EQ(sendText(client, kToServer, u"hi \u03A9"), kJkWmaOk);
  ASSERT_EQ(events(client, kJkWmaEventSent, 1), 1u);
  ASSERT_EQ(sendBinary(client, kToServer, std::string("\0\1\2\xFF", 4)), kJkWmaOk);
  ASSERT_EQ(events(client, kJkWmaEventSent, 2), 2u);
  // An empty binary payload still goes out as a message with only the header.
  ASSERT_EQ(sendBinary(client, kToServer, ""), kJkWmaOk);
  ASSERT_EQ(events(client, kJkWmaEventSent, 3), 3u);
  // From a phone outside the system: no header of this format.
  ASSERT_EQ(
      centre_->control("send", {"--from", "+15559999:1234", "--to", "+15550001:5000", "--text", "hello"}), 0);
  // Four arrivals: three from this device and one from the outside phone.
  ASSERT_EQ(events(server, kJkWmaEventReceived, 4), 4u);
  // A client on the same port does not receive, so both calls answer nothing.
  EXPECT_EQ(JkWmaGetReceivedMessageInfo(client, &gRecord), kJkWmaNothing) << "a client on the same port";
  EXPECT_EQ(JkWmaReceiveMessage(client, &gRecord), kJkWmaNothing) << "a client on the same port";

  struct Row {
    int32_t type;
    const char* address;
    bool timed;
    std::string binary;
    std::u16string text;
  };
  // The rows are in arrival order. This device's messages carry kSender and a send time. The
  // outside message has no header, so it is read as binary, untimed, with its whole text as the
  // payload.
  const Row rows[] = {{1, kSender, true, "", u"hi \u03A9"},
                      {2, kSender, true, std::string("\0\1\2\xFF", 4), u""},
                      {2, kSender, true, "", u""},
                      {2, "sms://+15559999", false, "hello", u""}};
  for (const Row& row : rows) {
    Received m;
    ASSERT_EQ(receive(server, &m), kJkWmaOk) << row.binary;
    EXPECT_EQ(m.type, row.type);
    EXPECT_EQ(m.address, row.address);
    EXPECT_EQ(m.timed, row.timed) << m.address;
    EXPECT_EQ(m.binary, row.binary);
    EXPECT_EQ(m.text, row.text);
  }
  Received none;
  // All four were taken, so the queue for the port is empty.
  EXPECT_EQ(receive(server, &none), kJkWmaNothing);
  JkWmaClose(client);
  JkWmaClose(server);
}

TEST_F(WapSmsTest, RefusedEventsArePostedLater) {
  const int32_t server = openOk(kServer);
  const int32_t client = openOk(kToServer);
  // The sender's completion and the reader's arrival are refused once
  // each, whichever comes first.
  vsTestPortEvents_refuseWma(2);
  // Both events still arrive. The sender retries its post every poll, and the reader reposts a
  // refused arrival on a later pass.
  ASSERT_EQ(sendText(client, kToServer, u"late"), kJkWmaOk);
  EXPECT_EQ(events(client, kJkWmaEventSent, 1), 1u);
  EXPECT_EQ(events(server, kJkWmaEventReceived, 1), 1u);
  Received m;
  EXPECT_EQ(receive(server, &m), kJkWmaOk);
  EXPECT_EQ(m.text, u"late");
  JkWmaClose(client);
  JkWmaClose(server);
}

TEST_F(WapSmsTest, ARejectedSendReportsFailure) {
  const int32_t client = openOk(kToServer);
  // The centre rejects the next message. The local send still answers kJkWmaOk, and the failure
  // comes later as an event.
  ASSERT_EQ(centre_->control("reject-next", {"1"}), 0);
  ASSERT_EQ(sendText(client, "sms://+15550001:5002", u"no"), kJkWmaOk);
  EXPECT_EQ(events(client, kJkWmaEventFailed, 1), 1u);
  ASSERT_EQ(sendText(client, "sms://+15550001:5002", u"yes"), kJkWmaOk);
  // events() counts only sent events, so the earlier failure event does not count toward this one.
  EXPECT_EQ(events(client, kJkWmaEventSent, 1), 1u);
  JkWmaClose(client);
}

TEST_F(WapSmsTest, TheReaderLeavesMessagesBeyondTheBoundInSentrel) {
  const int32_t server = openOk(kServer);
  const int32_t client = openOk(kToServer);
  // Two messages beyond the reader's bound.
  const size_t total = kWapSmsQueueLimit + 2;
  for (size_t i = 0; i < total; ++i) {
    ASSERT_EQ(sendBinary(client, kToServer, std::to_string(i)), kJkWmaOk) << i;
    ASSERT_EQ(events(client, kJkWmaEventSent, i + 1), i + 1);
  }
  // The reader stops taking messages for the port once kWapSmsQueueLimit are queued.
  ASSERT_EQ(events(server, kJkWmaEventReceived, kWapSmsQueueLimit), kWapSmsQueueLimit);
  EXPECT_EQ(WapSms_queuedFor(kPort), kWapSmsQueueLimit);
  // The rest stays in Sentrel until the VM takes messages.
  int status = 0;
  // Polls for up to 10 s until Sentrel reports a waiting message on the port (status 1). This
  // shows the surplus stays in Sentrel.
  for (int i = 0; i < 500 && (status = Sentrel_CheckRecvStatus(kPort)) != 1; ++i) Sleep(20);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(WapSms_queuedFor(kPort), kWapSmsQueueLimit);
  for (size_t i = 0; i < total; ++i) {
    Received m;
    // Past the bound, each receive frees a queue slot. A later reader pass then takes one more
    // message and posts its arrival, so the test waits for that event first. Example: at i =
    // kWapSmsQueueLimit it waits for kWapSmsQueueLimit+1 arrivals.
    if (i >= kWapSmsQueueLimit) events(server, kJkWmaEventReceived, i + 1);
    ASSERT_EQ(receive(server, &m), kJkWmaOk) << i;
    // The reader takes messages from Sentrel in arrival order, and take() gives the oldest one for
    // the port.
    EXPECT_EQ(m.binary, std::to_string(i)) << "in order";
  }
  JkWmaClose(client);
  JkWmaClose(server);
}

}  // namespace
