// The socket natives over the test port's "no network" stand-ins, with a
// recording open and option setter: what reaches the port, what a closed
// record answers, and the records the natives keep in the connection queue.
#include "natives/socket_natives.h"

#include <string>
#include <vector>

#include "natives/tests/rms_natives_fixture.h"
#include "port/socket.h"
#include "port/trace.h"
#include "port/vm_sync.h"
#include "tools/testport/test_port.h"
#include "vm/core/natives/object_pin.h"
#include "vm/core/startup/service_hooks.h"
#include "vm/core/startup/vm_control.h"
#include "vm/services/connection/connection.h"
#include "vm/services/events/connection_event.h"
#include "vm/services/events/event_posters.h"
#include "vm/services/events/event_queue.h"
#include "vm/services/events/event_thread_natives.h"
#include "vm/services/lifecycle/lifecycle_state.h"
#include "vm/services/memory/memory_service.h"

namespace {

// 0x4242 is 16962 in decimal, the number that the close trace prints.
constexpr int32_t kOpenHandle = 0x4242;

// Each option-setter call, stored as {handle, option, value}.
std::vector<std::vector<int32_t>> gOptionCalls;

}  // namespace

// Opens to the host "ok" succeed with kOpenHandle; the rest fail as the
// stand-ins do.
int32_t JkSocketOpen(const char* host, int32_t hostLength, int32_t port) {
  // The host has no terminator, so it is printed and compared by its length.
  TracePrintfA("JkSocketOpen(%.*s, %d)\n", hostLength, host, port);
  return std::string(host, static_cast<size_t>(hostLength)) == "ok" ? kOpenHandle : -1;
}
int32_t JkSecureSocketOpen(const char* host, int32_t hostLength, int32_t port) {
  TracePrintfA("JkSecureSocketOpen(%.*s, %d)\n", hostLength, host, port);
  return std::string(host, static_cast<size_t>(hostLength)) == "ok" ? kOpenHandle : -1;
}
int32_t JkSocketSetOption(int32_t handle, int32_t option, int32_t value) {
  // Every call is recorded and answered 0, so only the native decides which options are refused.
  gOptionCalls.push_back({handle, option, value});
  return 0;
}

namespace {

// Registries are reset before start and after stop, so records from one test never reach the next.
class SocketNativesTest : public RmsNativesTest {
 protected:
  void SetUp() override {
    RmsNativesTest::SetUp();
    vsConnection_resetRegistries();
    vsConnection_initialize();
    gOptionCalls.clear();
  }
  void TearDown() override {
    vsConnection_stop();
    vsConnection_resetRegistries();
    RmsNativesTest::TearDown();
  }
  // A native's int answer is the record's address as a VM word, and this turns it back into a
  // pointer.
  static VsConnectionRequest* record(int32_t value) {
    return vsWord_toPointer<VsConnectionRequest>(static_cast<VmWord>(value));
  }
  // Whether the record is in the connection queue: taken out and put back.
  static bool queued(int32_t value) {
    // A record that is not queued gives null. A queued one is put back so the later close still
    // finds it.
    VsConnectionRequest* r = vsConnection_removeRequest(record(value));
    if (r == nullptr) return false;
    EXPECT_EQ(vsConnection_enqueueRequest(r), 0);
    return true;
  }
};

#define PLAIN(name) Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_##name
#define SECURE(name) Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_##name

TEST_F(SocketNativesTest, OpensAndWrapsKeepQueuedRecords) {
  vsTestPort_startCapture();
  // A failed open answers -1 on the plain class but 0 on the secure one, each after one port call.
  EXPECT_EQ(call(PLAIN(nativeOpen), {bytes(0, "nowhere"), 80}), -1) << "failed plain open";
  EXPECT_EQ(call(SECURE(nativeOpen), {bytes(0, "nowhere"), 443}), 0) << "failed secure open";
  const int32_t plain = call(PLAIN(nativeOpen), {bytes(0, "ok"), 7});
  EXPECT_EQ(vsTestPort_stopCapture().trace,
            "JkSocketOpen(nowhere, 80)\nJkSecureSocketOpen(nowhere, 443)\nJkSocketOpen(ok, 7)\n");
  ASSERT_NE(plain, -1);
  EXPECT_EQ(record(plain)->state, kVsConnectionOpen);
  EXPECT_EQ(record(plain)->kind, kVsConnectionSocket);
  // The opened record keeps the port's handle, kOpenHandle.
  EXPECT_EQ(call(PLAIN(nativeGetHandle), {static_cast<VmWord>(plain)}), kOpenHandle);
  EXPECT_TRUE(queued(plain));

  const int32_t secure = call(SECURE(nativeOpen), {bytes(0, "ok"), 443});
  ASSERT_NE(secure, 0);
  EXPECT_EQ(record(secure)->kind, kVsConnectionSecureSocket);
  EXPECT_EQ(record(secure)->state, kVsConnectionOpen);
  EXPECT_TRUE(queued(secure));

  vsTestPort_startCapture();
  // The handle -1 is refused with -1 by both wrap and close, with no port call.
  EXPECT_EQ(call(PLAIN(nativeWrapHandle), {static_cast<VmWord>(-1)}), -1);
  EXPECT_EQ(call(PLAIN(nativeCloseHandle), {static_cast<VmWord>(-1)}), -1);
  EXPECT_EQ(vsTestPort_stopCapture().trace, "") << "no port call for the handle -1";
  // Wrapping an existing handle makes a new, open, queued record that carries it.
  const int32_t wrapped = call(PLAIN(nativeWrapHandle), {77});
  ASSERT_NE(wrapped, -1);
  EXPECT_EQ(record(wrapped)->state, kVsConnectionOpen);
  EXPECT_EQ(record(wrapped)->kind, kVsConnectionSocket);
  EXPECT_EQ(record(wrapped)->handle, 77);
  EXPECT_TRUE(queued(wrapped));

  vsTestPort_startCapture();
  // Each close passes its record's handle to the port function: 77, then 16962 for both opened
  // records.
  call(PLAIN(nativeClose), {static_cast<VmWord>(wrapped)});
  call(PLAIN(nativeClose), {static_cast<VmWord>(plain)});
  call(SECURE(nativeClose), {static_cast<VmWord>(secure)});
  EXPECT_EQ(vsTestPort_stopCapture().trace,
            "JkSocketClose(77)\nJkSocketClose(16962)\nJkSecureSocketClose(16962)\n");
  EXPECT_EQ(takePending(), "");
}

// Every plain operation on a record that is not open answers -1 without a
// port call; the framework-closed record is freed by the close.
TEST_F(SocketNativesTest, PlainOperationsOnAClosedRecord) {
  // A wrapped record is forced closed and reused for every operation below.
  const int32_t r = call(PLAIN(nativeWrapHandle), {9});
  ASSERT_NE(r, -1);
  record(r)->state = kVsConnectionClosed;
  const VmWord w = static_cast<VmWord>(r);
  const VmWord buffer = bytes(1, std::string(8, 'x'));
  struct Case {
    const char* name;
    void (*native)();
    std::vector<VmWord> arguments;
  };
  const Case cases[] = {
      {"connect", PLAIN(nativeConnect), {w}},
      {"available", PLAIN(nativeAvailable), {w}},
      {"port", PLAIN(nativeGetPort), {w}},
      {"local port", PLAIN(nativeGetLocalPort), {w}},
      {"receive", PLAIN(nativeReceive), {w, buffer, 0, 8}},
      {"send", PLAIN(nativeSend), {w, buffer, 0, 8}},
      {"shutdown", PLAIN(nativeShutdown), {w, 2}},
      {"set option", PLAIN(nativeSetOption), {w, 0, 1}},
      {"get option", PLAIN(nativeGetOption), {w, 0}},
      {"address", PLAIN(nativeGetAddress), {w, buffer}},
      {"local address", PLAIN(nativeGetLocalAddress), {w, buffer}},
      {"close", PLAIN(nativeClose), {w}},
  };
  vsTestPort_startCapture();
  for (const Case& c : cases) {
    // The arguments are laid into gStack in reverse, first at the highest index, and the pop
    // pointer is set to element 0. Pushing by hand lets the result be preset to 0xDEAD, so an
    // answer the native never set would show.
    uint32_t i = static_cast<uint32_t>(c.arguments.size());
    for (VmWord a : c.arguments) rms_test::gStack[--i] = a;
    vsNative_popPointer = vsWord_fromPointer(&rms_test::gStack[0]);
    vsRef_as<ThreadRecord>(vsVmGlobals.currentThread)->resultLow = 0xDEAD;
    c.native();
    EXPECT_EQ(static_cast<int32_t>(vsRef_as<ThreadRecord>(vsVmGlobals.currentThread)->resultLow), -1)
        << c.name;
    EXPECT_EQ(takePending(), "") << c.name;
  }
  // No operation on the closed record, close included, reached the port.
  EXPECT_EQ(vsTestPort_stopCapture().trace, "");
  // A zero record word also answers -1.
  EXPECT_EQ(call(PLAIN(nativeConnect), {0}), -1) << "a null record";
}

// Java option numbers 0..4 select the port ids in the array's order. Handle and value pass through
// unchanged.
TEST_F(SocketNativesTest, JavaOptionsReachThePortByItsIds) {
  const int32_t r = call(PLAIN(nativeWrapHandle), {5});
  ASSERT_NE(r, -1);
  const VmWord w = static_cast<VmWord>(r);
  // DELAY, LINGER, KEEPALIVE, RCVBUF, SNDBUF.
  const int32_t portIds[] = {kJkSocketOptionDelay, kJkSocketOptionLinger, kJkSocketOptionKeepAlive,
                             kJkSocketOptionRcvBuf, kJkSocketOptionSndBuf};
  for (int32_t option = 0; option < 5; ++option) {
    gOptionCalls.clear();
    EXPECT_EQ(call(PLAIN(nativeSetOption), {w, static_cast<VmWord>(option), 0}), 0) << option;
    EXPECT_EQ(gOptionCalls, (std::vector<std::vector<int32_t>>{{5, portIds[option], 0}})) << option;
  }
  gOptionCalls.clear();
  // -1, 5 and 128 lie outside 0..4 and answer -1 with no port call.
  for (int32_t option : {-1, 5, 128}) {
    EXPECT_EQ(call(PLAIN(nativeSetOption), {w, static_cast<VmWord>(option), 1}), -1) << option;
  }
  EXPECT_TRUE(gOptionCalls.empty()) << "unknown options stay out of the port";
  call(PLAIN(nativeClose), {w});
}

// Send and receive share the same checks over an 8-byte buffer. A range of 4+5 = 9 and an offset
// of 9 both pass its end.
TEST_F(SocketNativesTest, BadArraysAreRefusedBeforeThePort) {
  const int32_t r = call(PLAIN(nativeWrapHandle), {5});
  ASSERT_NE(r, -1);
  const VmWord w = static_cast<VmWord>(r);
  const VmWord buffer = bytes(1, std::string(8, 'x'));
  vsTestPort_startCapture();
  struct Case {
    VmWord array;
    int32_t off, len;
    const char* pending;
  } const cases[] = {
      {0, 0, 1, "java/lang/NullPointerException"},
      {buffer, -1, 1, "java/lang/ArrayIndexOutOfBoundsException"},
      {buffer, 0, -1, "java/lang/ArrayIndexOutOfBoundsException"},
      {buffer, 4, 5, "java/lang/ArrayIndexOutOfBoundsException"},
      {buffer, 9, 0, "java/lang/ArrayIndexOutOfBoundsException"},
  };
  for (const Case& c : cases) {
    call(PLAIN(nativeSend), {w, c.array, static_cast<VmWord>(c.off), static_cast<VmWord>(c.len)});
    EXPECT_EQ(takePending(), c.pending) << c.off << "," << c.len;
    call(PLAIN(nativeReceive), {w, c.array, static_cast<VmWord>(c.off), static_cast<VmWord>(c.len)});
    EXPECT_EQ(takePending(), c.pending) << c.off << "," << c.len;
  }
  // A null host is refused before any port open.
  call(PLAIN(nativeOpen), {0, 80});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
  EXPECT_EQ(vsTestPort_stopCapture().trace, "");
  vsTestPort_startCapture();
  // Offset 8 with length 0 sits exactly at the end, so it passes the checks and reaches the port.
  // The port's error answer comes back unchanged.
  EXPECT_EQ(call(PLAIN(nativeSend), {w, buffer, 8, 0}), kJkSocketError) << "an empty range at the end passes";
  EXPECT_EQ(vsTestPort_stopCapture().trace, "JkSocketSend(5)\n");
  call(PLAIN(nativeClose), {w});
}

// A secure record the connection layer closed does not reach the port: its
// waiter gets the event {3, handle, type, -30000} and the native answers 0.
TEST_F(SocketNativesTest, SecureRequestsOnAFrameworkClosedRecordPostTheirEvent) {
  // The sync object, event service and connection queues are set up so the native has a waiter to
  // post to. threadId names the connection thread's queue.
  ASSERT_TRUE(VmSyncCreate());
  vsEventQueueIds = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0};
  vsK6Event_initialize();
  vsVmState().running = 1;
  const int32_t threadId = vsConnectionEvent_initQueues();
  ASSERT_GT(threadId, 0);
  const int32_t r = call(SECURE(nativeOpen), {bytes(0, "ok"), 443});
  ASSERT_NE(r, 0);
  // Suspending the connection layer closes the open secure record, as the next line requires.
  vsConnection_suspend();
  ASSERT_EQ(record(r)->state, kVsConnectionClosed);
  const VmWord w = static_cast<VmWord>(r);
  const VmWord buffer = bytes(1, std::string(8, 'x'));
  struct Case {
    const char* name;
    void (*native)();
    std::vector<VmWord> arguments;
    int32_t type;
  };
  const Case cases[] = {
      {"connect", SECURE(nativeConnect), {w}, 0},
      {"write",
       Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureSocketOutputStream_nativeWrite,
       {w, buffer, 0, 8},
       1},
      {"read",
       Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureSocketInputStream_nativeRead,
       {w, buffer, 0, 8},
       2},
      {"shutdown", SECURE(nativeShutdown), {w, 3}, 3},
  };
  vsTestPort_startCapture();
  // Each request answers 0 and posts {3, handle, type, kJkSocketError}. Type is 0 for connect, 1
  // for write, 2 for read and 3 for shutdown.
  for (const Case& c : cases) {
    uint32_t i = static_cast<uint32_t>(c.arguments.size());
    for (VmWord a : c.arguments) rms_test::gStack[--i] = a;
    vsNative_popPointer = vsWord_fromPointer(&rms_test::gStack[0]);
    c.native();
    EXPECT_EQ(static_cast<int32_t>(vsRef_as<ThreadRecord>(vsVmGlobals.currentThread)->resultLow), 0)
        << c.name;
    int32_t count = 0;
    const uint32_t* event = vsK6Event_getNextEventWithin(threadId, kVsConnectionEvent_bufferSize, &count);
    ASSERT_NE(event, nullptr) << c.name;
    EXPECT_EQ(std::vector<uint32_t>(event, event + count),
              (std::vector<uint32_t>{3, static_cast<uint32_t>(kOpenHandle), static_cast<uint32_t>(c.type),
                                     static_cast<uint32_t>(kJkSocketError)}))
        << c.name;
  }
  // Close also answers 0 and posts type 4, with 0 in the last word.
  EXPECT_EQ(call(SECURE(nativeClose), {w}), 0);
  int32_t count = 0;
  const uint32_t* event = vsK6Event_getNextEventWithin(threadId, kVsConnectionEvent_bufferSize, &count);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(std::vector<uint32_t>(event, event + count),
            (std::vector<uint32_t>{3, static_cast<uint32_t>(kOpenHandle), 4, 0}));
  const std::string trace = vsTestPort_stopCapture().trace;
  // None of these requests reached a secure port function.
  EXPECT_EQ(trace.find("JkSecureSocket"), std::string::npos) << trace;
  // Resume comes first, then running is cleared and the sync object deleted, the reverse of setup.
  vsConnection_resume();
  vsVmState().running = 0;
  VmSyncDelete();
}

// lockBuffer raises the buffer's pin count by one, and unlockBuffer takes it back to zero.
TEST_F(SocketNativesTest, BuffersStayPinnedUntilUnlocked) {
  const VmWord buffer = bytes(1, std::string(16, 'x'));
  call(PLAIN(lockBuffer), {buffer});
  EXPECT_EQ(vsObject_pinCount(static_cast<VmRef>(buffer)), 1u);
  call(PLAIN(unlockBuffer), {buffer});
  EXPECT_EQ(vsObject_pinCount(static_cast<VmRef>(buffer)), 0u);
}

}  // namespace
