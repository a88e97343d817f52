// The HTTP natives over a recording fake of the port's HTTP calls: what
// reaches the port, the header block, the open-connection list, and what
// a connection answers after a suspend cut it.
#include "natives/http_natives.h"

#include <string>
#include <vector>

#include "natives/tests/rms_natives_fixture.h"
#include "port/jk_http.h"
#include "port/trace.h"
#include "tools/testport/test_port.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"
#include "vm/core/startup/service_hooks.h"
#include "vm/services/connection/connection.h"
#include "vm/services/lifecycle/lifecycle_state.h"
#include "vm/services/lifecycle/platform_resource.h"
#include "vm/services/memory/memory_service.h"

namespace {

// The handle the fake open hands back; expected traces such as "JkHttpClose(7)" and the
// vsHttpNatives_cellHandle check depend on this value.
constexpr int32_t kHandle = 7;
// The header lines of the last JkHttpWriteHeader call, each as "name: value", so a test can
// compare the block the native built.
std::vector<std::string> gHeaders;

}  // namespace

// Opens succeed for the methods 1..3 with kHandle; every other call traces
// itself and answers 0.
int32_t JkHttpOpen(const char* url, int32_t urlLength, int32_t method, uint32_t param) {
  // The trace text is what vsTestPort_stopCapture returns, so the expected strings in the tests
  // must match this format exactly.
  TracePrintfA("JkHttpOpen(%.*s, %d, %u)\n", urlLength, url, method, param);
  // Method 4, for example, falls outside the range, so the open answers -1 and the native must
  // keep no cell for it.
  return method >= kJkHttpMethodGet && method <= kJkHttpMethodPost ? kHandle : -1;
}
int32_t JkHttpWriteHeader(int32_t handle, const JkHttpHeader* headers, int32_t count) {
  TracePrintfA("JkHttpWriteHeader(%d, %d)\n", handle, count);
  // Cleared first, so the vector holds only the latest block and not leftovers from an earlier
  // call.
  gHeaders.clear();
  for (int32_t i = 0; i < count; ++i) {
    // Names and values arrive as words turned into pointers with explicit lengths, so the strings
    // are cut by length and not by a terminator; a zero-length value such as X-Empty's yields
    // "X-Empty: ".
    const auto* name = vsWord_toPointer<const char>(headers[i].name);
    const auto* value = vsWord_toPointer<const char>(headers[i].value);
    gHeaders.push_back(std::string(name, headers[i].nameLength) + ": " +
                       std::string(value, headers[i].valueLength));
  }
  return 0;
}
int32_t JkHttpWrite(int32_t handle, const uint8_t* data, int32_t length) {
  // %.*s prints exactly length bytes: a write of 3 bytes from offset 2 of "abcdefgh" traces "cde".
  TracePrintfA("JkHttpWrite(%d, %.*s)\n", handle, length, reinterpret_cast<const char*>(data));
  return 0;
}
int32_t JkHttpRead(int32_t handle, uint8_t*, int32_t length) {
  TracePrintfA("JkHttpRead(%d, %d)\n", handle, length);
  // Reads of up to 4 bytes answer 0 and longer ones -1, which lets the transfer test reach the
  // native's failure path with a length of 8.
  return length > 4 ? -1 : 0;
}
int32_t JkHttpFlush(int32_t handle) {
  TracePrintfA("JkHttpFlush(%d)\n", handle);
  return 0;
}
int32_t JkHttpFinishRequest(int32_t handle) {
  TracePrintfA("JkHttpFinishRequest(%d)\n", handle);
  return 0;
}
int32_t JkHttpAvailable(int32_t handle) {
  TracePrintfA("JkHttpAvailable(%d)\n", handle);
  // A fixed 3, so the test can see nativeAvailable hand the port's value straight back.
  return 3;
}
int32_t JkHttpClose(int32_t handle) {
  TracePrintfA("JkHttpClose(%d)\n", handle);
  return 0;
}

namespace {

// Loaded in SetUp and instantiated as the connection object; the HTTP macro's prefix spells the
// same class path.
constexpr char kClass[] = "jp/co/orvex/cldc/io/j2me/http/HttpNativeConnection";

// Pastes a native's name onto the class prefix, so HTTP(nativeOpen) names the C function for that
// Java native.
#define HTTP(name) Java_jp_co_orvex_cldc_io_j2me_http_HttpNativeConnection_##name

class HttpNativesTest : public RmsNativesTest {
 protected:
  void SetUp() override {
    RmsNativesTest::SetUp();
    // The socket layer's platform resource beside this one, as in a run.
    vsConnection_resetRegistries();
    // The registries are reset before initialization, so connections left by an earlier test are
    // not still listed.
    vsConnection_initialize();
    ASSERT_NE(load(kClass), 0u);
    // The class initializer runs once after loading, and the next assertion checks that it left no
    // exception pending.
    call(HTTP(nativeInitialize), {});
    ASSERT_EQ(takePending(), "");
    // The connection object in slot 7.
    ASSERT_EQ(vsNativeMethod_newObjectByName(kClass, &rms_test::gSlots[7]), 0);
    // Kept as a word, since the natives that take the connection object receive it as their first
    // argument.
    self_ = rms_test::gSlots[7];
  }
  void TearDown() override {
    // Undoes SetUp in reverse order: platform resources stop, the registries are emptied, and then
    // the base fixture tears down.
    vsPlatformResource_stopAll();
    vsConnection_resetRegistries();
    RmsNativesTest::TearDown();
  }
  int32_t open(int32_t method) {
    // Arguments are the object, the URL bytes in slot 0, the method, then 5 and 0; the result is a
    // cell index or -1.
    return call(HTTP(nativeOpen), {self_, bytes(0, "http://h/p"), static_cast<VmWord>(method), 5, 0});
  }
  // An array of byte arrays of the texts, kept in slot `slot`.
  static VmWord byteArrays(uint32_t slot, const std::vector<std::string>& texts) {
    rms_test::gSlots[slot] = vsJavaHeap_newObjectArray(static_cast<int32_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
      // Each element is a fresh byte array of the text's bytes with no terminator, so "" gives an
      // empty array.
      const VmRef b = vsNativeMethod_newByteArray(texts[i].data(), static_cast<int32_t>(texts[i].size()));
      vsNativeMethod_setObjectArrayElement(rms_test::gSlots[slot], static_cast<int32_t>(i), b);
    }
    return rms_test::gSlots[slot];
  }
  // Reads the int field nativeHeaderList_, which is nonzero while the native holds a header block.
  int32_t headerField() const { return vsNativeMethod_getFieldByName("nativeHeaderList_", "I", self_); }

  VmWord self_ = 0;
};

TEST_F(HttpNativesTest, OpenKeepsACellPerLiveConnection) {
  vsTestPort_startCapture();
  EXPECT_EQ(open(4), -1) << "method 4";
  EXPECT_EQ(vsHttpNatives_openCount(), 0) << "a failed open leaves no cell";
  const int32_t cell = open(kJkHttpMethodPost);
  ASSERT_NE(cell, -1);
  EXPECT_EQ(vsHttpNatives_openCount(), 1);
  EXPECT_EQ(vsHttpNatives_cellHandle(cell), kHandle);
  EXPECT_EQ(call(HTTP(nativeClose), {static_cast<VmWord>(cell)}), 0);
  EXPECT_EQ(vsHttpNatives_openCount(), 0);
  // The failed open still reached the port, but only the successful one led to a close.
  EXPECT_EQ(vsTestPort_stopCapture().trace,
            "JkHttpOpen(http://h/p, 4, 5)\nJkHttpOpen(http://h/p, 3, 5)\nJkHttpClose(7)\n");
  // A null URL (word 0) makes nativeOpen answer -1 and leave a NullPointerException pending.
  EXPECT_EQ(call(HTTP(nativeOpen), {self_, 0, 1, 5, 0}), -1);
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
}

TEST_F(HttpNativesTest, HeadersAreCopiedIntoABlockUntilReleased) {
  const int32_t cell = open(kJkHttpMethodGet);
  ASSERT_NE(cell, -1);
  const VmWord names = byteArrays(2, {"Accept", "X-Empty"});
  const VmWord values = byteArrays(3, {"text/plain", ""});
  EXPECT_EQ(call(HTTP(nativeWriteHeaders), {self_, static_cast<VmWord>(cell), names, values}), 0);
  EXPECT_EQ(gHeaders, (std::vector<std::string>{"Accept: text/plain", "X-Empty: "}));
  EXPECT_NE(headerField(), 0) << "the block's address is kept";
  // Releasing is what sets the field back to 0; the block stays until this call.
  call(HTTP(nativeReleaseHeaders), {self_, names, values});
  EXPECT_EQ(headerField(), 0);
  EXPECT_EQ(takePending(), "");

  struct Case {
    const char* name;
    VmWord names, values;
    const char* pending;
  } const cases[] = {
      {"null names", 0, values, "java/lang/NullPointerException"},
      {"null values", names, 0, "java/lang/NullPointerException"},
      {"lengths differ", names, byteArrays(4, {"x"}), "java/lang/IllegalArgumentException"},
      {"null element", names, byteArrays(5, {"x", "y"}), "java/lang/NullPointerException"},
  };
  // Element 1 of slot 5 is nulled only after the cases were built, so the "null element" case
  // passes values of matching length 2 with a null second entry.
  vsNativeMethod_setObjectArrayElement(rms_test::gSlots[5], 1, 0);
  for (const Case& c : cases) {
    // Every bad input must make nativeWriteHeaders answer -1, each with its own exception.
    EXPECT_EQ(call(HTTP(nativeWriteHeaders), {self_, static_cast<VmWord>(cell), c.names, c.values}), -1)
        << c.name;
    EXPECT_EQ(takePending(), c.pending) << c.name;
  }
  // Release also checks its arrays: a null names array throws NullPointerException.
  call(HTTP(nativeReleaseHeaders), {self_, 0, values});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
  call(HTTP(nativeClose), {static_cast<VmWord>(cell)});
}

TEST_F(HttpNativesTest, TransfersPinTheirBufferUntilUnpinned) {
  const int32_t cell = open(kJkHttpMethodPost);
  ASSERT_NE(cell, -1);
  const VmWord buffer = bytes(1, "abcdefgh");
  const VmWord c = static_cast<VmWord>(cell);
  vsTestPort_startCapture();
  // Writes 3 bytes from offset 2, so "cde" reaches the port; a successful transfer leaves the
  // buffer pinned until nativeUnpinBuffer.
  EXPECT_EQ(call(HTTP(nativeWrite), {c, buffer, 2, 3}), 0);
  call(HTTP(nativeUnpinBuffer), {buffer});
  EXPECT_EQ(call(HTTP(nativeRead), {c, buffer, 0, 4}), 0);
  call(HTTP(nativeUnpinBuffer), {buffer});
  // The fake refuses reads above 4 bytes: the native unpins at once, so a
  // second unpin would be fatal; a fresh pin and unpin still pair up.
  EXPECT_EQ(call(HTTP(nativeRead), {c, buffer, 0, 8}), -1);
  EXPECT_EQ(call(HTTP(nativeFlush), {c}), 0);
  EXPECT_EQ(call(HTTP(nativeFinishRequest), {c}), 0);
  EXPECT_EQ(call(HTTP(nativeAvailable), {c}), 3);
  EXPECT_EQ(
      vsTestPort_stopCapture().trace,
      "JkHttpWrite(7, cde)\nJkHttpRead(7, 4)\nJkHttpRead(7, 8)\nJkHttpFlush(7)\nJkHttpFinishRequest(7)\n"
      "JkHttpAvailable(7)\n");
  // After all the transfers, one lock followed by one unlock succeeds, and a second unlock answers
  // -1, which shows that no pin was left behind.
  EXPECT_EQ(vsMemory_objectLock(static_cast<VmRef>(buffer), 0), 0);
  EXPECT_EQ(vsMemory_objectUnlock(static_cast<VmRef>(buffer)), 0);
  EXPECT_EQ(vsMemory_objectUnlock(static_cast<VmRef>(buffer)), -1) << "no pin left behind";
  // Offset 6 plus length 3 reaches 9, past the 8-byte array, so the read throws before any port
  // call.
  call(HTTP(nativeRead), {c, buffer, 6, 3});
  EXPECT_EQ(takePending(), "java/lang/ArrayIndexOutOfBoundsException");
  call(HTTP(nativeClose), {c});
}

// A suspend closes every listed connection; afterwards each native of the
// connection answers -1 without a port call, and its close frees the cell.
TEST_F(HttpNativesTest, ASuspendCutsEveryConnection) {
  const int32_t cell = open(kJkHttpMethodGet);
  ASSERT_NE(cell, -1);
  vsTestPort_startCapture();
  // The suspend traces its marker line and then closes handle 7 through the port.
  vsPlatformResourceSuspend();
  EXPECT_EQ(vsTestPort_stopCapture().trace, "--------- vsPlatformResourceSuspend()\nJkHttpClose(7)\n");
  // The cell is gone although the test still holds its index in c.
  EXPECT_EQ(vsHttpNatives_openCount(), 0);
  const VmWord c = static_cast<VmWord>(cell);
  const VmWord buffer = bytes(1, "abcd");
  const VmWord names = byteArrays(2, {"A"});
  const VmWord values = byteArrays(3, {"b"});
  struct Case {
    const char* name;
    void (*native)();
    std::vector<VmWord> arguments;
  } const cases[] = {
      {"write headers", HTTP(nativeWriteHeaders), {self_, c, names, values}},
      {"write", HTTP(nativeWrite), {c, buffer, 0, 4}},
      {"read", HTTP(nativeRead), {c, buffer, 0, 4}},
      {"flush", HTTP(nativeFlush), {c}},
      {"finish request", HTTP(nativeFinishRequest), {c}},
      {"available", HTTP(nativeAvailable), {c}},
      {"close", HTTP(nativeClose), {c}},
  };
  vsTestPort_startCapture();
  for (const Case& k : cases) {
    // Each native answers -1 for the dead cell and leaves no exception pending.
    EXPECT_EQ(call(k.native, k.arguments), -1) << k.name;
    EXPECT_EQ(takePending(), "") << k.name;
  }
  EXPECT_EQ(vsTestPort_stopCapture().trace, "") << "no port call after the suspend";
  // After resuming, a single lock and unlock pair still succeeds on the buffer, so the refused
  // read and write took no pin.
  vsPlatformResourceResume();
  EXPECT_EQ(vsMemory_objectLock(static_cast<VmRef>(buffer), 0), 0);
  EXPECT_EQ(vsMemory_objectUnlock(static_cast<VmRef>(buffer)), 0) << "the gone cell pinned nothing";
}

TEST_F(HttpNativesTest, TrustAndTheSecondQuery) {
  vsVm_setTrustedFlag(0);
  // nativeIsTrusted reflects the flag last set by vsVm_setTrustedFlag: 0 here and 1 after setting
  // it to 1.
  EXPECT_EQ(call(HTTP(nativeIsTrusted), {}), 0);
  vsVm_setTrustedFlag(1);
  EXPECT_EQ(call(HTTP(nativeIsTrusted), {}), 1);
  vsVm_setTrustedFlag(0);
  // With the flag cleared again, nativeSecondQuery answers 0.
  EXPECT_EQ(call(HTTP(nativeSecondQuery), {}), 0);
}

}  // namespace
