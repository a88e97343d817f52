// The media natives' fixture: the record-file natives' calling fixture over
// a fresh media framework (no types, no hooks) and the test port's media
// stand-ins reset around each test.
#pragma once

#include "media/media_base.h"
#include "natives/tests/rms_natives_fixture.h"
#include "tools/testport/test_port_media.h"
#include "vm/services/lifecycle/vm_hooks.h"
#include "vm/services/memory/memory_service.h"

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
    RmsNativesTest::TearDown();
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
