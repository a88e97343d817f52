// Code objects after their compilation: compaction keeps the stream and
// gives the tail back to the heap, the size total and its log lines, the
// instruction-cache flush, and the ageing by real collections that takes
// code back from a method that stopped running. Linked with the
// collector-debugging core: the heap verifier runs around every collection.
#include "vm/compiler/jit_code.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/core/core_fixture.h"
#include "tools/testport/test_port.h"
#include "vm/compiler/arm_assembler.h"
#include "vm/core/interp/jit_policy.h"
#include "vm/core/interp/method_entries.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/gc_front.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/heap_verifier.h"
#include "vm/core/memory/java_heap.h"
#include "vm/core/memory/object_size.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/service_hooks.h"
#include "vm/core/startup/vm_flags.h"

namespace {

class JitCodeTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    flags_ = vsVmFlags();
    vsJit_heapWords.totalCompiledCodeSize = 0;
  }
  void TearDown() override {
    vsJit_setCollectorCalls(nullptr);
    vsJit_heapWords.totalCompiledCodeSize = 0;
    vsVmFlags() = flags_;
  }

 private:
  VmFlagValues flags_{};
};

void full() {
  vsGC_requestFullCollection();
  vsGC_collect(0);
}

TEST_F(JitCodeTest, CompactionMovesTheStreamBehindTheCodeAndFreesTheTail) {
  constexpr uint32_t kBuffer = 4096;
  VmHandle code;
  vsHandle_push(&code, vsJavaHeap_newCompiledCode(kBuffer));
  ArmAssembler a;
  armAsm_init(&a, &code.object, kBuffer);
  for (int32_t i = 0; i < 6; ++i) armAsm_emit(&a, 0xE1A00000u + static_cast<uint32_t>(i));
  jitReloc_writeBci(&a.reloc, 0, 3);
  jitReloc_write(&a.reloc, kJitRelocReference, 8);
  jitReloc_writeComment(&a.reloc, "ab", 2, 12);
  jitReloc_writeBci(&a.reloc, 5000, 65535);  // a bridged entry beyond the code: only read back
  jitReloc_writeEnd(&a.reloc);
  const uint32_t relocLength = kCompiledCodeHeadBytes + kBuffer - static_cast<uint32_t>(a.reloc.writePos) - 2;
  const uint32_t codeLength = static_cast<uint32_t>(a.pos);
  armAsm_fin(&a);
  const int32_t endBefore = jitReloc_streamEnd(code.object);
  jitCode_compact(&code.object, codeLength, relocLength);
  EXPECT_EQ(vsCompiledCode_contents(code.object), codeLength + relocLength);
  EXPECT_EQ(vsCompiledCode_size(code.object), (codeLength + relocLength + 23) & ~3u);
  EXPECT_EQ(jitReloc_streamEnd(code.object),
            endBefore - static_cast<int32_t>(kBuffer - codeLength - relocLength));
  EXPECT_EQ(jitReloc_findBci(code.object, 3), 0);
  EXPECT_EQ(jitReloc_findBci(code.object, 65535), 5000);
  const uint32_t* words = vsRef_as<uint32_t>(code.object + kCompiledCodeHeadBytes);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(words[i], 0xE1A00000u + i) << "code word " << i;
  std::vector<VmWord*> visited;
  jitReloc_forEachReference(
      code.object, [](VmWord* slot, void* c) { static_cast<std::vector<VmWord*>*>(c)->push_back(slot); },
      &visited);
  EXPECT_EQ(visited, std::vector<VmWord*>{vsRef_as<VmWord>(code.object + kCompiledCodeHeadBytes + 8)});
  // The freed tail is a filler: the heap still walks object by object.
  EXPECT_TRUE(vsJavaHeap_walksToTop());
  vsHandle_close(&code);
}

TEST_F(JitCodeTest, TheSizeTotalIsLoggedAndTheCodeIsFlushed) {
  vsVmFlags().EnableCompiledCodeSizeLog = 1;
  VmHandle code;
  vsHandle_push(&code, vsJavaHeap_newCompiledCode(40));
  vsTestPort_startCapture();
  jitCode_noteCompiled(64);
  jitCode_noteCompiled(100);
  vsOs_initializeICache();  // as a run's start does
  EXPECT_TRUE(jitCode_flushInstructionCache(code.object)) << "the device has the process";
  const std::string trace = vsTestPort_stopCapture().trace;
  EXPECT_EQ(vsJit_heapWords.totalCompiledCodeSize, 164u);
  EXPECT_NE(trace.find("Total JIT code size 64 bytes (compiled 64 bytes)\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Total JIT code size 164 bytes (compiled 100 bytes)\n"), std::string::npos) << trace;
  vsHandle_close(&code);
}

// A compiled method: its entry word holds a block of 16 bytes whose owner
// is the method; the total counts the block.
struct Compiled {
  VmHandle method;
  void build() {
    vsHandle_push(&method, vsJavaHeap_newMethod(2));
    VmHandle block;
    vsHandle_push(&block, vsJavaHeap_newCompiledCode(16));
    vsJavaHeap_storeReference(vsRef_as<VmWord>(block.object + kCompiledCodeOwnerOffset), method.object);
    vsJavaHeap_storeIfHeapReference(vsRef_as<MethodRecord>(method.object)->entryWord.get(), block.object);
    jitCode_noteCompiled(vsCompiledCode_size(block.object));
    vsHandle_close(&block);
  }
  MethodRecord* record() const { return vsRef_as<MethodRecord>(method.object); }
  VmRef block() const { return *record()->entryWord.get(); }
};

TEST_F(JitCodeTest, AMethodThatStopsRunningLosesItsCodeAtTheThirdWholeHeapCollection) {
  jitPolicy_init(0);
  vsVmFlags().EnableCompiledCodeSizeLog = 1;
  Compiled c;
  c.build();
  const uint32_t bytes = vsCompiledCode_size(c.block());
  ASSERT_TRUE(vsMethod_isCompiled(c.record()));
  full();
  ASSERT_EQ(vsCompiledCode_age(c.block()), 1u);
  ASSERT_NE(vsJavaHeap.collectionStart, vsVmGlobals.heapLow);
  vsGC_collect(0);  // a young collection does not age
  EXPECT_EQ(vsCompiledCode_age(c.block()), 1u);
  full();
  ASSERT_EQ(vsCompiledCode_age(c.block()), 2u);
  // The method runs: its prolog marks the block, and the count restarts.
  vsRef_as<CompiledCodeBlock>(c.block())->sizeWord &= kCompiledCodeSizeMask;
  full();
  EXPECT_EQ(vsCompiledCode_age(c.block()), 1u);
  full();
  ASSERT_EQ(vsCompiledCode_age(c.block()), 2u);
  ASSERT_TRUE(vsMethod_isCompiled(c.record()));
  vsTestPort_startCapture();
  full();
  const std::string trace = vsTestPort_stopCapture().trace;
  EXPECT_FALSE(vsMethod_isCompiled(c.record()));
  // Back to the start of the counting ladder (UseCompiler is off here).
  EXPECT_EQ(*c.record()->entryWord.get() + kMethodEntryTrapBytes, vsMethodEntry_stubAddress(1));
  EXPECT_EQ(vsJit_heapWords.totalCompiledCodeSize, 0u);
  char line[80];
  std::snprintf(line, sizeof line, "Total JIT code size 0 bytes (unlinked %u bytes)\n", bytes);
  EXPECT_NE(trace.find(line), std::string::npos) << trace;
  EXPECT_TRUE(vsJavaHeap_walksToTop());
  // The unlinked block is freed by the next whole-heap collection; the
  // verifier (also run around every collection here) finds the heap sound.
  full();
  vsHeapVerifier_run(false);
  vsHandle_close(&c.method);
}

// Only whole-heap compacting collections count a generation: young ones,
// the non-moving full one and the special ones (for an allocation, asked
// by a native, both over the whole heap) leave the age alone.
TEST_F(JitCodeTest, YoungNonMovingAndSpecialCollectionsDoNotAge) {
  jitPolicy_init(0);
  ASSERT_NE(vsJavaHeap.blockStart, 0u);
  Compiled c;
  c.build();
  const struct {
    const char* name;
    void (*collect)();
  } kCases[] = {
      {"non-moving full", [] { vsGC_fullCollection(); }},
      {"for an allocation", [] { vsGC_collectForAllocation(16); }},
      {"asked by a native",
       [] {
         vsGC_requestFullCollection();
         vsGC_collectFromNative();
       }},
      {"young",
       [] {
         ASSERT_NE(vsJavaHeap.collectionStart, vsVmGlobals.heapLow);
         vsGC_collect(0);
       }},
  };
  for (const auto& k : kCases) {
    k.collect();
    EXPECT_EQ(vsCompiledCode_age(c.block()), 0u) << k.name;
    EXPECT_TRUE(vsMethod_isCompiled(c.record())) << k.name;
  }
  full();
  EXPECT_EQ(vsCompiledCode_age(c.block()), 1u);
  vsHeapVerifier_run(false);
  vsHandle_close(&c.method);
}

// A block with a byte in the entry-mark table: its entries store there,
// not into the code's page. Ageing reads the byte (0: entered, age 0) and
// re-arms it, the age itself staying in the size word; a collection's
// mark of a block under a frame goes there too; the method leaving the
// block frees the byte for the next compilation.
TEST_F(JitCodeTest, AnEntryMarksTheBlocksTableByteWhichAgeingReadsAndRearms) {
  jitPolicy_init(0);
  Compiled c;
  c.build();
  const uint32_t offset = vsCompiledCode_takeEntryMark();
  ASSERT_GE(offset, kEntryMarkTableOffset);
  *vsRef_as<uint32_t>(c.block() + kCompiledCodeHeadBytes) = vsCompiledCode_entryMarkStore(offset);
  const auto mark = [offset] { return reinterpret_cast<const uint8_t*>(&vsVmGlobals)[offset]; };
  const auto enter = [offset] { reinterpret_cast<uint8_t*>(&vsVmGlobals)[offset] = 0; };
  full();
  ASSERT_EQ(vsCompiledCode_age(c.block()), 1u);
  EXPECT_NE(mark(), 0) << "armed";
  full();
  ASSERT_EQ(vsCompiledCode_age(c.block()), 2u);
  const uint32_t sizeWord = vsRef_as<CompiledCodeBlock>(c.block())->sizeWord;
  enter();  // the prolog's STRB r5: the globals base's low byte, 0
  EXPECT_EQ(vsCompiledCode_age(c.block()), 0u);
  EXPECT_EQ(vsRef_as<CompiledCodeBlock>(c.block())->sizeWord, sizeWord) << "the code's page is not written";
  full();
  EXPECT_EQ(vsCompiledCode_age(c.block()), 1u) << "the count restarts";
  EXPECT_NE(mark(), 0) << "armed again";
  vsCompiledCode_markEntered(c.block());
  EXPECT_EQ(mark(), 0);
  EXPECT_EQ(vsCompiledCode_age(c.block()), 0u);
  const uint32_t other = vsCompiledCode_takeEntryMark();
  EXPECT_NE(other, offset);
  jitEntry_reset(c.record());
  EXPECT_EQ(vsCompiledCode_takeEntryMark(), offset) << "freed by the method leaving its block";
  vsCompiledCode_releaseEntryMarkAt(offset);
  vsCompiledCode_releaseEntryMarkAt(other);
  vsHandle_close(&c.method);
}

TEST_F(JitCodeTest, ResettingAMethodTakesItsBlockOffTheTotalOnce) {
  Compiled c;
  c.build();
  jitCode_noteCompiled(1000);  // another method's code
  const uint32_t bytes = vsCompiledCode_size(c.block());
  jitEntry_reset(c.record());
  EXPECT_EQ(vsJit_heapWords.totalCompiledCodeSize, 1000u);
  jitEntry_reset(c.record());  // no longer compiled: nothing more comes off
  EXPECT_EQ(vsJit_heapWords.totalCompiledCodeSize, 1000u);
  EXPECT_GT(bytes, 0u);
  vsHandle_close(&c.method);
}

}  // namespace
