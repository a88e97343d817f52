// The ARM code behind the method entries and the counting ladder, called
// the way compiled code calls (r0 the method, r5 the VM globals, r6 the
// operand stack, lr the return) through the test runner, with a recorder
// standing in for the interpreter bridge: twenty counting stubs move the
// entry word as the interpreter's own ladder step does, the final stub
// asks the policy and requests a yield point on a yes, the compile-on-call
// stub requests one at once, the never-compile entry goes on to the body,
// every stub reaches the bridge with the caller's r0, r5, r6, r11, sp and
// lr, and the accessors load their fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/core/core_fixture.h"
#include "vm/core/interp/jit_policy.h"
#include "vm/core/interp/method_entries.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/vm_flags.h"

namespace arm_entries_test {

#if defined(__arm__)
extern "C" void vsTest_callCode(uint32_t* file, uint32_t entry);
extern "C" void vsTest_bridgeRecorder();
// r0, r5, r6, r11, sp and lr as the bridge saw them.
extern "C" uint32_t vsTest_bridgeSeen[6];
#endif

namespace {

class ArmEntriesTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    flags_ = vsVmFlags();
    words_ = vsJit_heapWords;
    bridge_ = vsVmGlobals.interpreterBridge;
    jitPolicy_init(0);
    jitPolicy_setCompileCall(nullptr);
    vsVmFlags().UseCompiler = 1;
    vsVmFlags().RequisiteFreeMemoryToCompile = 0;
    vsVmFlags().JITControl_Flags = 0;
    vsJit_heapWords.throttled = 0;
  }
  void TearDown() override {
    vsVmFlags() = flags_;
    vsJit_heapWords = words_;
    vsVmGlobals.interpreterBridge = bridge_;
    vsVmGlobals.stubDecisionMethod = 0;
    vsVmGlobals.yieldWord &= ~VmWord{1};
    vsJit_setCollectorCalls(nullptr);
  }

 private:
  VmFlagValues flags_{};
  JitHeapWords words_{};
  VmWord bridge_ = 0;
};

uint32_t stubOf(const MethodRecord* m) { return vsMethodEntry_stubOfWord(*m->entryWord.get()); }

// One call as the interpreter's invoke makes it.
void interpreterCall(MethodRecord* m) {
  const uint32_t stub = stubOf(m);
  if (stub >= 1 && stub <= kMethodCountingStubs) {
    jitPolicy_onCountedCall(m);
  } else if (stub == kMethodStubFinal) {
    vsVmGlobals.stubDecisionMethod = vsRef_of(m);
    jitPolicy_stubDecision();
  }
}

TEST_F(ArmEntriesTest, TheLadderMovesEntryWordsOneStubPerCallThenDecides) {
  MethodRecord* m = vsRef_as<MethodRecord>(vsJavaHeap_newMethod(10));
  m->parameterWords = 1;
  m->maxLocals = 1;
  vsMethod_setEntryAddress(m, vsMethodEntry_stubAddress(1));
  std::vector<uint32_t> expected;
  for (uint32_t s = 2; s <= kMethodStubFinal; ++s) expected.push_back(s);
  expected.push_back(kMethodStubFinal);  // the decision said yes: it stays
  std::vector<uint32_t> seen;
  for (int32_t call = 0; call < 21; ++call) {
    interpreterCall(m);
    seen.push_back(stubOf(m));
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(vsVmGlobals.stubDecisionResult, 1u);
}

#if defined(__arm__)

// A call through the runner: the method in r0, the globals in r5, the
// stack pointer in r6, a mark in r11.
struct EntryCall {
  uint32_t file[16] = {};
  EntryCall(VmRef method, uint32_t stack) {
    file[0] = method;
    file[5] = vsWord_fromPointer(&vsVmGlobals);
    file[6] = stack;
    file[11] = 0x11C0FFEE;
  }
  // Runs the entry; the registers the bridge should see: the caller's r0,
  // r5, r6, r11, sp and lr.
  std::vector<uint32_t> run(uint32_t entry) {
    const uint32_t r0 = file[0], r5 = file[5], r6 = file[6], r11 = file[11];
    vsTest_callCode(file, entry);
    return {r0, r5, r6, r11, file[13], file[14]};
  }
};

std::vector<uint32_t> bridgeSeen() { return std::vector<uint32_t>(vsTest_bridgeSeen, vsTest_bridgeSeen + 6); }

TEST_F(ArmEntriesTest, ArmStubsClimbTheLadderAndReachTheBridgeWithTheCallersRegisters) {
  vsVmGlobals.interpreterBridge = vsWord_fromPointer(reinterpret_cast<const void*>(&vsTest_bridgeRecorder));
  VmHandle method;
  vsHandle_push(&method, vsJavaHeap_newMethod(10));
  MethodRecord* m = vsRef_as<MethodRecord>(method.object);
  m->parameterWords = 1;
  m->maxLocals = 1;
  uint32_t stack[4] = {};
  // A direct call of the recorder sees what the runner passes.
  EntryCall direct(method.object, vsWord_fromPointer(stack + 2));
  EXPECT_EQ(direct.run(vsVmGlobals.interpreterBridge), bridgeSeen());
  auto viaEntry = [&](MethodRecord* record) {
    const uint32_t stub = stubOf(record);
    EntryCall call(vsRef_of(record), vsWord_fromPointer(stack + 2));
    EXPECT_EQ(call.run(*record->entryWord.get() + kMethodEntryTrapBytes), bridgeSeen()) << "stub " << stub;
  };
  vsMethod_setEntryAddress(m, vsMethodEntry_stubAddress(1));
  MethodRecord* twin = vsRef_as<MethodRecord>(vsJavaHeap_newMethod(10));
  twin->parameterWords = 1;
  twin->maxLocals = 1;
  m = vsRef_as<MethodRecord>(method.object);
  vsMethod_setEntryAddress(twin, vsMethodEntry_stubAddress(1));
  vsVmGlobals.yieldWord &= ~VmWord{1};
  // Twenty calls up the ladder, the same entry words as the interpreter's.
  std::vector<uint32_t> arm;
  for (int32_t i = 0; i < 20; ++i) {
    viaEntry(vsRef_as<MethodRecord>(method.object));
    arm.push_back(stubOf(vsRef_as<MethodRecord>(method.object)));
  }
  std::vector<uint32_t> interpreter;
  for (int32_t i = 0; i < 20; ++i) {
    interpreterCall(twin);
    interpreter.push_back(stubOf(twin));
  }
  EXPECT_EQ(arm, interpreter);
  EXPECT_EQ(arm.back(), kMethodStubFinal);
  EXPECT_EQ(vsVmGlobals.yieldWord & 1, 0u) << "counting requests no yield point";
  // The final stub: the method in word 1176, the decision, a yield point
  // on its yes.
  viaEntry(vsRef_as<MethodRecord>(method.object));
  EXPECT_EQ(vsVmGlobals.stubDecisionMethod, method.object);
  EXPECT_EQ(vsVmGlobals.stubDecisionResult, 1u);
  EXPECT_EQ(vsVmGlobals.yieldWord & 1, 1u);
  // Refused (no compiler): no yield point, and the never-compile entry.
  vsVmGlobals.yieldWord &= ~VmWord{1};
  vsVmFlags().UseCompiler = 0;
  viaEntry(vsRef_as<MethodRecord>(method.object));
  EXPECT_EQ(vsVmGlobals.stubDecisionResult, 0u);
  EXPECT_EQ(vsVmGlobals.yieldWord & 1, 0u);
  EXPECT_TRUE(vsMethodEntry_isNeverCompileWord(*vsRef_as<MethodRecord>(method.object)->entryWord.get()));
  // The never-compile entry: MOV r0, r0, then on through the body entry.
  EntryCall never(method.object, vsWord_fromPointer(stack + 2));
  EXPECT_EQ(never.run(*vsRef_as<MethodRecord>(method.object)->entryWord.get() + kMethodEntryTrapBytes),
            bridgeSeen())
      << "never-compile entry";
  // The compile-on-call stub sets bit 0 at once.
  vsMethod_setEntryAddress(vsRef_as<MethodRecord>(method.object),
                           vsMethodEntry_stubAddress(kMethodStubCompileOnCall));
  viaEntry(vsRef_as<MethodRecord>(method.object));
  EXPECT_EQ(vsVmGlobals.yieldWord & 1, 1u);
  vsHandle_close(&method);
}

TEST_F(ArmEntriesTest, AccessorsLoadTheirFieldSignedOrNotAndPopTheReceiverOrHandANullToTheBridge) {
  VmHandle object;
  vsHandle_push(&object, vsJavaHeap_newIntArray(4));
  int32_t* elements = vsRef_as<IntArray>(object.object)->elements;
  const auto offset =
      static_cast<uint16_t>(reinterpret_cast<uint8_t*>(elements) - vsRef_as<uint8_t>(object.object));
  const struct {
    MethodEntryKind kind;
    uint32_t low, high;  // the field's two words
    uint32_t r0, r1, words;
  } kCases[] = {
      {kEntryAccessorByte, 0x80, 0, 0xFFFFFF80, 0, 1},
      {kEntryAccessorShort, 0x8000, 0, 0xFFFF8000, 0, 1},
      {kEntryAccessorChar, 0xFFFF, 0, 0xFFFF, 0, 1},
      {kEntryAccessorWord, 0x12345678, 0, 0x12345678, 0, 1},
      {kEntryAccessorLong, 0x89ABCDEF, 0x01234567, 0x89ABCDEF, 0x01234567, 2},
  };
  MethodRecord* m = vsRef_as<MethodRecord>(vsJavaHeap_newMethod(4));
  for (const auto& c : kCases) {
    elements = vsRef_as<IntArray>(object.object)->elements;
    elements[0] = static_cast<int32_t>(c.low);
    elements[1] = static_cast<int32_t>(c.high);
    m->maxLocals = offset;
    uint32_t stack[4] = {0, object.object, 0, 0};
    EntryCall call(vsRef_of(m), vsWord_fromPointer(stack + 1));
    call.run(vsMethodEntry_address(c.kind));
    const char* name = vsMethodEntry_name(c.kind);
    EXPECT_EQ(call.file[0], c.r0) << name;
    if (c.words == 2) {
      EXPECT_EQ(call.file[1], c.r1) << name;
    }
    EXPECT_EQ(call.file[2], c.words) << name;
    EXPECT_EQ(call.file[6], vsWord_fromPointer(stack + 2)) << name << ": the receiver popped";
    EXPECT_EQ(call.file[11], 0x11C0FFEEu) << name;
    // A null receiver stays on the stack and goes on into the bridge with
    // the caller's registers: the interpreter raises NullPointerException.
    vsVmGlobals.interpreterBridge = vsWord_fromPointer(reinterpret_cast<const void*>(&vsTest_bridgeRecorder));
    std::fill(vsTest_bridgeSeen, vsTest_bridgeSeen + 6, 0u);
    uint32_t nullStack[4] = {0x5A5A5A5A, 0, 0, 0};
    EntryCall nullCall(vsRef_of(m), vsWord_fromPointer(nullStack + 1));
    EXPECT_EQ(nullCall.run(vsMethodEntry_address(c.kind)), bridgeSeen()) << name << ": a null receiver";
  }
  vsHandle_close(&object);
}

#endif

}  // namespace

}  // namespace arm_entries_test
