// The media natives' fixture: the record-file natives' calling fixture over
// a fresh media framework (no types, no hooks) and the test port's media
// stand-ins reset around each test; instances of the media classes (from
// the system library) with int fields set by name, and calls of their
// instance natives.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "media/media_base.h"
#include "natives/tests/rms_natives_fixture.h"
#include "tools/testport/test_port_media.h"
#include "vm/core/natives/native_fields.h"
#include "vm/services/lifecycle/vm_hooks.h"
#include "vm/services/memory/memory_service.h"

namespace media_test {

// The receiver word of an instance native's call.
inline VS_VMBSS(VmWord) gThis;

}  // namespace media_test

class MediaNativesTest : public RmsNativesTest {
 protected:
  void SetUp() override {
    RmsNativesTest::SetUp();
    vsVmHooks_reset();
    vsMediaBase = {};
    vsTestPortMedia_reset();
  }
  void TearDown() override {
    vsTestPortMedia_reset();
    vsVmGlobals.nativeParameterPointer = 0;
    RmsNativesTest::TearDown();
  }
  // A new instance of the class, kept in slot i, with the int fields given
  // by name.
  static VmRef instance(uint32_t i, const char* className,
                        const std::vector<std::pair<const char*, int32_t>>& fields) {
    ClassRecord* cls = loaded(className);
    EXPECT_NE(cls, nullptr) << className;
    if (cls == nullptr) return 0;
    rms_test::gSlots[i] = vsRef_of(cls);
    rms_test::gSlots[i] =
        vsJavaHeap_newInstance(&rms_test::gSlots[i], static_cast<uint32_t>(cls->instanceKind));
    EXPECT_NE(rms_test::gSlots[i], 0u) << className;
    for (const auto& [name, value] : fields)
      vsNativeMethod_setFieldByName(name, "I", rms_test::gSlots[i], value);
    return rms_test::gSlots[i];
  }
  static int32_t field(VmRef object, const char* name) {
    return vsNativeMethod_getFieldByName(name, "I", object);
  }
  // A forwarding native, its arguments in Java order, its answer and the
  // one call its operation logs.
  struct Forwarding {
    void (*native)();
    std::vector<VmWord> arguments;
    int32_t result;
    std::string call;
  };
  // Each native answers its result after exactly its call went to `log`,
  // with no exception pending.
  static void expectForwarding(const std::vector<Forwarding>& cases, std::vector<std::string>& log) {
    for (const Forwarding& c : cases) {
      log.clear();
      EXPECT_EQ(call(c.native, c.arguments), c.result) << c.call;
      EXPECT_EQ(log, std::vector<std::string>{c.call});
      EXPECT_EQ(takePending(), "") << c.call;
    }
  }
  // Calls an instance native without arguments on the object.
  static void callOn(void (*native)(), VmRef self) {
    media_test::gThis = self;
    vsVmGlobals.nativeParameterPointer = vsWord_fromPointer(&media_test::gThis);
    native();
    vsVmGlobals.nativeParameterPointer = 0;
  }
  // The free bytes of the memory service's chunks: back to their count
  // when every block taken since has been freed.
  static uint32_t freeBytes() {
    uint32_t total = 0;
    const VmWord head = vsMemory_state.ringHead;
    if (head == 0) return 0;  // no chunk yet
    VmWord chunk = head;
    do {
      const auto* c = vsWord_toPointer<const MemoryChunk>(chunk);
      uint32_t largest = 0;
      total += vsHeap_getFreeStatistics(vsWord_toPointer<const VsHeap>(c->heap), &largest);
      chunk = c->next;
    } while (chunk != head && chunk != 0);
    return total;
  }
  // A long result: words 19 (low) and 20 (high).
  static int64_t longResult() {
    const auto* t = vsRef_as<ThreadRecord>(vsVmGlobals.currentThread);
    return static_cast<int64_t>(static_cast<uint64_t>(t->resultHigh) << 32 | t->resultLow);
  }
};
