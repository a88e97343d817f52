// The compile policy on a settable clock: the counting ladder, the
// decision's refusals and waits, throttling, abstinence and the bans, with
// a recording compile call that counts requests by method and bci; where a
// frame at a yield point moves into compiled code.
#include "vm/core/interp/jit_policy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "tests/core/core_fixture.h"
#include "vm/compiler/arm_assembler.h"
#include "vm/compiler/jit_reloc_writer.h"
#include "vm/core/interp/method_entries.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/gc_front.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/java_heap.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/vm_flags.h"

namespace jit_policy_test {

namespace {

// The time the policy reads through testClock. SetUp sets it to 1000 before each test, and tests
// move it by hand to step across throttle intervals and app-start ticks.
int64_t clockNow = 0;
int64_t testClock() { return clockNow; }

// Each compile request the policy makes, in order, as the method's word and the bci it was asked
// at. recordingCompile compiles nothing and always returns 0.
std::vector<std::pair<VmRef, uint32_t>> requests;
int32_t recordingCompile(MethodRecord* method, uint32_t bci) {
  requests.emplace_back(vsWord_fromPointer(method), bci);
  return 0;
}

class JitPolicyTest : public CoreTest {
 protected:
  // The flags and heap words are copied here so TearDown can put back whatever a test changes. The
  // settings below let only the counting and the size limits decide: RequisiteFreeMemoryToCompile
  // 0 means the free-heap check never refuses, and throttling stays off until a test sets its flag
  // bit.
  void SetUp() override {
    CoreTest::SetUp();
    flags_ = vsVmFlags();
    words_ = vsJit_heapWords;
    clockNow = 1000;
    requests.clear();
    jitPolicy_setClock(testClock);
    jitPolicy_init(1000);
    jitPolicy_setCompileCall(recordingCompile);
    vsVmFlags().UseCompiler = 1;
    vsVmFlags().RequisiteFreeMemoryToCompile = 0;
    vsVmFlags().JITControl_Flags = 0;  // no throttling unless a test asks
    vsJit_heapWords.throttled = 0;
    vsJit_heapWords.compilePermitted = 1;
  }
  // Unhooks the clock, the compile call and the collector calls, then restores the saved flags and
  // heap words, so no test's settings reach the next one.
  void TearDown() override {
    jitPolicy_setCompileCall(nullptr);
    jitPolicy_setClock(nullptr);
    vsJit_setCollectorCalls(nullptr);
    vsVmFlags() = flags_;
    vsJit_heapWords = words_;
  }

  // A method of n code bytes with the given extra locals, on stub 1. The
  // tests allocate little and never collect, so the records stay put.
  MethodRecord* method(uint16_t codeLength, uint16_t extraLocals = 0, uint16_t flags = 0) {
    // maxLocals is the one parameter word plus extraLocals, so extraLocals counts the locals
    // beyond the parameter. The entry is stub 1, the bottom of the counting ladder.
    MethodRecord* m = vsRef_as<MethodRecord>(vsJavaHeap_newMethod(codeLength));
    m->parameterWords = 1;
    m->maxLocals = static_cast<uint16_t>(1 + extraLocals);
    m->accessFlags = flags;
    vsMethod_setEntryAddress(m, vsMethodEntry_stubAddress(1));
    return m;
  }

  // Yield points with the method on top until the first request; the
  // count of yield points taken, or -1 after limit.
  int32_t yieldsUntilRequest(MethodRecord* m, int32_t limit) {
    // Counting against the size at entry means requests made earlier in the test are not counted.
    // The bci is always 7, so any request this makes is recorded at bci 7.
    const size_t before = requests.size();
    for (int32_t i = 1; i <= limit; ++i) {
      jitPolicy_onYieldPoint(m, 7);
      if (requests.size() != before) return i;
    }
    return -1;
  }

 private:
  VmFlagValues flags_{};
  JitHeapWords words_{};
};

// Which counting stub the method's entry word names. Body and never-compile words decode to 0
// here, as the last test checks.
uint32_t stubOf(const MethodRecord* m) { return vsMethodEntry_stubOfWord(*m->entryWord.get()); }

// A frame stopped at a yield point moves into its method's code only where
// the code has an entry for that bci; elsewhere, and while the method is
// not compiled, it stays interpreted and no move is counted.
TEST_F(JitPolicyTest, AFrameMovesInOnlyAtABciWithAnEntry) {
  // Eight words of code are emitted. The relocation records give bci 0 the code offset 0 and bci 9
  // the offset 20, and no other bci gets an entry.
  constexpr uint32_t kBuffer = 256;
  VmHandle code;
  vsHandle_push(&code, vsJavaHeap_newCompiledCode(kBuffer));
  ArmAssembler a;
  armAsm_init(&a, &code.object, kBuffer);
  for (int32_t i = 0; i < 8; ++i) armAsm_emit(&a, 0xE1A00000u);
  jitReloc_writeBci(&a.reloc, 0, 0);
  jitReloc_writeBci(&a.reloc, 20, 9);
  jitReloc_writeEnd(&a.reloc);
  armAsm_fin(&a);
  MethodRecord* m = method(16);
  const struct {
    const char* name;
    bool compiled;
    uint32_t bci;
    int32_t pc;  // -1: stays interpreted
    bool pastEntry;
  } kCases[] = {
      {"not compiled", false, 9, -1, false},
      {"the method's entry", true, 0, 0, false},
      {"a back branch", true, 9, 20, true},
      {"no entry at the bci", true, 4, -1, false},
  };
  for (const auto& k : kCases) {
    // A compiled method's entry is the code object's address plus kCompiledCodeHeadBytes, and the
    // expected pc offsets count from there. An uncompiled method goes back to stub 1.
    if (k.compiled)
      vsMethod_setEntryAddress(m, code.object + kCompiledCodeHeadBytes);
    else
      vsMethod_setEntryAddress(m, vsMethodEntry_stubAddress(1));
    // The move counters persist from one case to the next, so each case checks only how far they
    // rose across its own call. pastEntry rises only for the move at bci 9, not for the move at
    // bci 0.
    const JitMoves before = jitPolicy_moves();
    const VmWord entry = jitPolicy_moveInEntry(m, k.bci);
    const JitMoves after = jitPolicy_moves();
    if (k.pc < 0) {
      EXPECT_EQ(entry, 0u) << k.name;
      EXPECT_EQ(after.all, before.all) << k.name;
    } else {
      EXPECT_EQ(entry, code.object + kCompiledCodeHeadBytes + static_cast<uint32_t>(k.pc)) << k.name;
      EXPECT_EQ(after.all, before.all + 1) << k.name;
    }
    EXPECT_EQ(after.pastEntry, before.pastEntry + (k.pastEntry ? 1u : 0u)) << k.name;
  }
  // Puts the method back on stub 1 before the handle is closed, so its entry no longer lies in
  // that code.
  vsMethod_setEntryAddress(m, vsMethodEntry_stubAddress(1));
  vsHandle_close(&code);
}

TEST_F(JitPolicyTest, TwentyCountedCallsClimbTheLadderAndTheTwentyFirstAsks) {
  // Each counted call answers 0 and lifts the method one stub, from `call` to `call + 1`. Starting
  // at stub 1, after kMethodCountingStubs calls it must sit on kMethodStubFinal. The next call
  // answers -1 there.
  MethodRecord* m = method(10);
  for (uint32_t call = 1; call <= kMethodCountingStubs; ++call) {
    EXPECT_EQ(jitPolicy_onCountedCall(m), 0) << "call " << call;
    EXPECT_EQ(stubOf(m), call + 1) << "call " << call;
  }
  EXPECT_EQ(stubOf(m), kMethodStubFinal);
  EXPECT_EQ(jitPolicy_onCountedCall(m), -1);
  // A yield point counts like a call: the 21st is the request, at the
  // frame's bci.
  MethodRecord* n = method(10);
  EXPECT_EQ(yieldsUntilRequest(n, 30), 21);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], std::make_pair(vsWord_fromPointer(n), 7u));
  // With no compiler the 21st yield point gives the method its
  // never-compile entry for good.
  jitPolicy_setCompileCall(nullptr);
  // Two extra locals make the method kEntryExtraLocals2, and the never-compile entry it is given
  // keeps that kind.
  MethodRecord* o = method(10, 2);
  for (int32_t i = 0; i < 21; ++i) jitPolicy_onYieldPoint(o, 0);
  EXPECT_TRUE(vsMethodEntry_isNeverCompileWord(*o->entryWord.get()));
  EXPECT_EQ(vsMethodEntry_kindOfWord(*o->entryWord.get()), kEntryExtraLocals2);
  jitPolicy_setCompileCall(recordingCompile);
  // Even once the recording call is back, 30 yield points bring no request, because the
  // never-compile entry stays.
  EXPECT_EQ(yieldsUntilRequest(o, 30), -1);
}

TEST_F(JitPolicyTest, TheCompileOnCallStubAsksAtOnce) {
  // From the compile-on-call stub the first counted call already answers -1, and a single yield
  // point makes the request.
  MethodRecord* m = method(10);
  vsMethod_setEntryAddress(m, vsMethodEntry_stubAddress(kMethodStubCompileOnCall));
  EXPECT_EQ(jitPolicy_onCountedCall(m), -1);
  EXPECT_EQ(yieldsUntilRequest(m, 1), 1);
}

TEST_F(JitPolicyTest, MethodsOutsideTheSizeLimitsTakeTheNeverCompileEntryOfTheirKind) {
  // Both limits are inclusive: exactly 500 and exactly 4 bytes answer 1. One byte outside either
  // limit answers 0 and gives the method a never-compile entry. That entry's kind follows the
  // method's shape: 1 or 3 extra locals keep a locals kind, while 5 extra locals or the
  // synchronized flag give kEntryGeneral. The native method of 10 bytes answers 1 and keeps the
  // final stub.
  vsVmFlags().MaxMethodToCompile = 500;
  vsVmFlags().MinMethodToCompile = 4;
  struct Case {
    const char* name;
    uint16_t length;
    uint16_t extra;
    uint16_t flags;
    int32_t answer;
    int32_t neverCompileKind;  // -1: keeps its entry
  } cases[] = {
      {"exactly the largest", 500, 0, 0, 1, -1},
      {"exactly the smallest", 4, 0, 0, 1, -1},
      {"one byte too long, 3 locals", 501, 3, 0, 0, kEntryExtraLocals3},
      {"one byte too long, 5 locals", 501, 5, 0, 0, kEntryGeneral},
      {"one byte too long, synchronized", 501, 0, kMethodSynchronized, 0, kEntryGeneral},
      {"one byte too short", 3, 1, 0, 0, kEntryExtraLocals1},
      {"native", 10, 0, kMethodNative, 1, -1},
  };
  for (const Case& c : cases) {
    MethodRecord* m = method(c.length, c.extra, c.flags);
    // Every method starts on the final stub, so a kept entry shows up as stubOf still equal to
    // kMethodStubFinal.
    vsMethod_setEntryAddress(m, vsMethodEntry_stubAddress(kMethodStubFinal));
    EXPECT_EQ(jitPolicy_decide(m), c.answer) << c.name;
    const VmWord word = *m->entryWord.get();
    if (c.neverCompileKind < 0) {
      EXPECT_EQ(stubOf(m), kMethodStubFinal) << c.name;
    } else {
      EXPECT_TRUE(vsMethodEntry_isNeverCompileWord(word)) << c.name;
      EXPECT_EQ(vsMethodEntry_kindOfWord(word), c.neverCompileKind) << c.name;
    }
  }
}

TEST_F(JitPolicyTest, TooLittleFreeHeapKeepsTheMethodOnTheFinalStubAskingAtEveryCall) {
  MethodRecord* m = method(10);
  vsMethod_setEntryAddress(m, vsMethodEntry_stubAddress(kMethodStubFinal));
  // Requiring one word more than is free refuses. The method answers 0 and stays on the final
  // stub, so each later call decides again. Once the requirement equals the free memory it asks
  // with -1, so the check passes when free memory is at least the requisite.
  vsVmFlags().RequisiteFreeMemoryToCompile = vsJavaHeap_freeMemory() + 1;
  for (int32_t call = 0; call < 3; ++call) {
    EXPECT_EQ(jitPolicy_onCountedCall(m), 0) << "call " << call;
    EXPECT_EQ(stubOf(m), kMethodStubFinal) << "call " << call;
  }
  vsVmFlags().RequisiteFreeMemoryToCompile = vsJavaHeap_freeMemory();
  EXPECT_EQ(jitPolicy_onCountedCall(m), -1);
}

TEST_F(JitPolicyTest, SpecialAndNeverCompileEntriesAreNeverAsked) {
  // The entries are special kinds, a never-compile entry and a plain general body. None of them
  // brings a request in 25 yield points. The entry word stays the address minus
  // kMethodEntryTrapBytes, so the policy does not rewrite it.
  const VmWord entries[] = {
      vsMethodEntry_address(kEntryAccessorWord),
      vsMethodEntry_address(kEntryIntrinsicMathSin),
      vsMethodEntry_address(kEntryNativeDirectVoid),
      vsMethodEntry_neverCompileAddress(kEntryGeneral),
      vsMethodEntry_address(kEntryGeneral),
  };
  for (VmWord entry : entries) {
    MethodRecord* m = method(10);
    vsMethod_setEntryAddress(m, entry);
    EXPECT_EQ(yieldsUntilRequest(m, 25), -1) << vsMethodEntry_name(static_cast<MethodEntryKind>(vsMethodEntry_kindOfWord(entry)));
    EXPECT_EQ(*m->entryWord.get(), entry - kMethodEntryTrapBytes);
  }
  MethodRecord* accessor = method(10);
  vsMethod_setEntryAddress(accessor, vsMethodEntry_address(kEntryAccessorByte));
  // The stub decision reads its method from the globals and writes its answer back there. For an
  // accessor entry that answer is 0.
  vsVmGlobals.stubDecisionMethod = vsWord_fromPointer(accessor);
  jitPolicy_stubDecision();
  EXPECT_EQ(vsVmGlobals.stubDecisionResult, 0u);
}

TEST_F(JitPolicyTest, ThrottledCompilationsLieAnIntervalApart) {
  // The first request is made at clock 1000. At 1039, 39 ticks later, the second method is refused
  // and stays on the final stub. At 1040 the full 40-tick interval has passed, and the answer is
  // 1.
  vsVmFlags().JITControl_MinCompilationInterval = 40;
  jitPolicy_setThrottled();
  MethodRecord* first = method(10);
  MethodRecord* second = method(10);
  vsMethod_setEntryAddress(first, vsMethodEntry_stubAddress(kMethodStubFinal));
  vsMethod_setEntryAddress(second, vsMethodEntry_stubAddress(kMethodStubFinal));
  ASSERT_EQ(yieldsUntilRequest(first, 1), 1);  // its compilation ends at 1000
  clockNow = 1039;
  EXPECT_EQ(jitPolicy_decide(second), 0);
  EXPECT_EQ(stubOf(second), kMethodStubFinal);
  clockNow = 1040;
  EXPECT_EQ(jitPolicy_decide(second), 1);
  // Unthrottled, no spacing.
  vsJit_heapWords.throttled = 0;
  // With throttled cleared, the second method is accepted at 1000, the same tick as the first
  // request.
  clockNow = 1000;
  EXPECT_EQ(jitPolicy_decide(second), 1);
}

TEST_F(JitPolicyTest, ThrottlingStartsAfterTheAppStartTicksOnlyWithItsFlagBit) {
  // The flag value 2 turns throttling on, and value 1 alone never does. With 500 start ticks, 1499
  // stays unthrottled and 1500 throttles, which is 1000 plus the ticks. With 0 ticks and flags 3,
  // throttling begins at 1000.
  struct Case {
    int32_t flags;
    int32_t startTicks;
    int64_t now;
    uint32_t throttled;
  } cases[] = {
      {2, 500, 1499, 0}, {2, 500, 1500, 1}, {3, 0, 1000, 1}, {1, 0, 5000, 0}, {0, 500, 9000, 0},
  };
  for (const Case& c : cases) {
    // A case that throttles leaves the word set, so it is cleared before each case decides afresh.
    vsJit_heapWords.throttled = 0;
    vsVmFlags().JITControl_Flags = c.flags;
    vsVmFlags().JITControl_MaxAppStartTicks = c.startTicks;
    clockNow = c.now;
    jitPolicy_updateThrottle();
    EXPECT_EQ(vsJit_heapWords.throttled, c.throttled) << "flags " << c.flags << " ticks " << c.startTicks << " now "
                                                     << c.now;
  }
}

TEST_F(JitPolicyTest, AbstinenceSkipsYieldPointsAfterEachAttempt) {
  // After the first method's request, three yield points are skipped. The second method's first
  // three yield points pass by, and its fourth asks.
  vsVmFlags().CompilationAbstinenceTicks = 3;
  MethodRecord* first = method(10);
  MethodRecord* second = method(10);
  vsMethod_setEntryAddress(first, vsMethodEntry_stubAddress(kMethodStubCompileOnCall));
  vsMethod_setEntryAddress(second, vsMethodEntry_stubAddress(kMethodStubCompileOnCall));
  ASSERT_EQ(yieldsUntilRequest(first, 1), 1);
  EXPECT_EQ(yieldsUntilRequest(second, 10), 4);
  // The final stub's yes ends the abstinence at once.
  MethodRecord* third = method(10);
  vsMethod_setEntryAddress(third, vsMethodEntry_stubAddress(kMethodStubFinal));
  // The request at the second method's fourth yield point starts a new abstinence. A yes from the
  // final stub's decision ends it, so the third method asks at its first yield point.
  vsVmGlobals.stubDecisionMethod = vsWord_fromPointer(third);
  jitPolicy_stubDecision();
  EXPECT_EQ(vsVmGlobals.stubDecisionResult, 1u);
  EXPECT_EQ(yieldsUntilRequest(third, 1), 1);
}

TEST_F(JitPolicyTest, NothingIsRequestedWhileCompilingIsBanned) {
  // Any one of the three bans alone stops every request, even from the compile-on-call stub. The
  // entry is left on that stub, so it can still ask once the ban lifts.
  struct Case {
    const char* name;
    int32_t useCompiler;
    uint32_t permitted;
    uint32_t startup;
  } cases[] = {
      {"compiler off", 0, 1, 0},
      {"not permitted", 1, 0, 0},
      {"starting up", 1, 1, 1},
  };
  for (const Case& c : cases) {
    vsVmFlags().UseCompiler = c.useCompiler;
    vsJit_heapWords.compilePermitted = c.permitted;
    vsJit_heapWords.startupNoCompile = c.startup;
    MethodRecord* m = method(10);
    vsMethod_setEntryAddress(m, vsMethodEntry_stubAddress(kMethodStubCompileOnCall));
    EXPECT_EQ(yieldsUntilRequest(m, 3), -1) << c.name;
    EXPECT_EQ(stubOf(m), kMethodStubCompileOnCall) << c.name;
  }
}

// With the compiler on, mixed mode gives stub 1 and no mixed mode gives compile-on-call. With no
// compiler the method gets stub 1. When keepCompiled is set, a method already given an interpreted
// entry counts as having a special entry and lands on stub 1. Without that earlier entry it lands
// on compile-on-call.
TEST_F(JitPolicyTest, TheDefaultEntryFollowsTheCompilerFlags) {
  struct Case {
    const char* name;
    int32_t useCompiler;
    int32_t mixedMode;
    int32_t keepCompiled;
    bool neverCompileBefore;
    uint32_t stub;
  } cases[] = {
      {"mixed mode", 1, 1, 0, false, 1},
      {"compile at the first call", 1, 0, 0, false, kMethodStubCompileOnCall},
      {"no compiler", 0, 0, 0, false, 1},
      {"unlinked, refused before", 1, 0, 1, true, 1},
      {"unlinked", 1, 0, 1, false, kMethodStubCompileOnCall},
  };
  for (const Case& c : cases) {
    vsVmFlags().UseCompiler = c.useCompiler;
    vsVmFlags().MixedMode = c.mixedMode;
    MethodRecord* m = method(10);
    if (c.neverCompileBefore) jitEntry_setInterpreted(m);
    EXPECT_EQ(jitEntry_hasSpecialEntry(m), c.neverCompileBefore) << c.name;
    jitEntry_setDefault(m, c.keepCompiled);
    EXPECT_EQ(stubOf(m), c.stub) << c.name;
  }
}

// The interpretation log and the final stub's method word are roots: a
// compaction moves the methods and the log still answers the newest
// uncompiled one, skipping special entries, within InterpretationLogSize.
TEST_F(JitPolicyTest, TheInterpretationLogFindsTheNewestUncompiledMethodAfterACompaction) {
  // This method is allocated first and held by nothing, so the full collection compacts over it.
  // The two held methods above it slide down, and their handles are updated.
  static_cast<void>(vsJavaHeap_newMethod(200));  // garbage below them: the compaction moves them
  VmHandle counted, refused;
  vsHandle_push(&counted, vsRef_of(method(10)));
  vsHandle_push(&refused, vsRef_of(method(10)));
  // The refused method gets an interpreted entry, a special entry, so the log skips it even though
  // it was logged after the counted one.
  jitEntry_setInterpreted(vsRef_as<MethodRecord>(refused.object));
  jitPolicy_logInterpreted(vsRef_as<MethodRecord>(counted.object));
  jitPolicy_logInterpreted(vsRef_as<MethodRecord>(refused.object));
  // Pointing the stub decision at the counted method lets the test check that the collection
  // updates this word as well.
  vsVmGlobals.stubDecisionMethod = counted.object;
  const VmRef before = counted.object;
  vsGC_requestFullCollection();
  vsGC_collect(0);
  ASSERT_NE(counted.object, before) << "the compaction moved the method";
  EXPECT_EQ(vsVmGlobals.stubDecisionMethod, counted.object);
  struct Case {
    int32_t logSize;
    bool found;
  } cases[] = {{16, true}, {2, true}, {1, false}, {0, false}, {-3, false}, {99, true}};
  for (const Case& c : cases) {
    vsVmFlags().InterpretationLogSize = c.logSize;
    EXPECT_EQ(vsRef_of(jitCompiler_recentUncompiled()), c.found ? counted.object : 0u) << "size " << c.logSize;
  }
  // Fifteen newer entries keep it within the ring; the sixteenth pushes it
  // out.
  vsVmFlags().InterpretationLogSize = 16;
  // 14 more refused entries make 15 newer than counted, so counted is still among the 16 newest.
  // The next one pushes it out.
  for (int32_t i = 0; i < 14; ++i) jitPolicy_logInterpreted(vsRef_as<MethodRecord>(refused.object));
  EXPECT_EQ(vsRef_of(jitCompiler_recentUncompiled()), counted.object);
  jitPolicy_logInterpreted(vsRef_as<MethodRecord>(refused.object));
  EXPECT_EQ(jitCompiler_recentUncompiled(), nullptr);
  // Cleared before the handle closes, so the globals keep no word for a method that is no longer
  // held.
  vsVmGlobals.stubDecisionMethod = 0;
  vsHandle_close(&counted);
}

TEST(MethodEntryWords, BodyNeverCompileAndStubWordsDecodeApart) {
  // Each kind's never-compile word lies 4 below its body word, and both decode to the kind. Only
  // the exact words decode: offsets 1, 2 and 8 give -1. holdsKind must agree with the decoding
  // over every word from one record below the body to two records above it.
  for (int32_t k = 0; k < kMethodEntryKindCount; ++k) {
    const auto kind = static_cast<MethodEntryKind>(k);
    const VmWord body = vsMethodEntry_address(kind) - kMethodEntryTrapBytes;
    const VmWord never = vsMethodEntry_neverCompileAddress(kind) - kMethodEntryTrapBytes;
    EXPECT_EQ(never, body - 4) << vsMethodEntry_name(kind);
    EXPECT_EQ(vsMethodEntry_kindOfWord(body), k) << vsMethodEntry_name(kind);
    EXPECT_EQ(vsMethodEntry_kindOfWord(never), k) << vsMethodEntry_name(kind);
    EXPECT_FALSE(vsMethodEntry_isNeverCompileWord(body)) << vsMethodEntry_name(kind);
    EXPECT_TRUE(vsMethodEntry_isNeverCompileWord(never)) << vsMethodEntry_name(kind);
    EXPECT_EQ(vsMethodEntry_stubOfWord(body), 0u);
    for (VmWord off : {1u, 2u, 8u}) EXPECT_EQ(vsMethodEntry_kindOfWord(body + off), -1) << k << "+" << off;
    // The one-kind test answers as the decoding does, over every word of
    // the records around this one.
    for (VmWord word = body - kMethodEntryRecordBytes; word < body + 2 * kMethodEntryRecordBytes; ++word)
      EXPECT_EQ(vsMethodEntry_holdsKind(word, kind), vsMethodEntry_kindOfWord(word) == k)
          << vsMethodEntry_name(kind) << " at body" << static_cast<int32_t>(word - body);
  }
  const VmWord last = vsMethodEntry_address(static_cast<MethodEntryKind>(kMethodEntryKindCount - 1));
  // One record past the last kind's body is not a kind.
  EXPECT_EQ(vsMethodEntry_kindOfWord(last - kMethodEntryTrapBytes + kMethodEntryRecordBytes), -1);
  // Each stub's word equals the previous stub's address, so stub words lie kMethodEntryTrapBytes
  // apart and decode to their number but to no kind.
  for (uint32_t s = 1; s <= kMethodStubCompileOnCall; ++s) {
    const VmWord word = vsMethodEntry_stubAddress(s) - kMethodEntryTrapBytes;
    EXPECT_EQ(vsMethodEntry_stubOfWord(word), s);
    EXPECT_EQ(vsMethodEntry_kindOfWord(word), -1) << s;
    if (s > 1) {
      EXPECT_EQ(word, vsMethodEntry_stubAddress(s - 1)) << s;
    }
  }
  // The compile-on-call stub's address itself, without the trap subtracted, is no stub word.
  // Neither is the word 4 below stub 1's word.
  EXPECT_EQ(vsMethodEntry_stubOfWord(vsMethodEntry_stubAddress(kMethodStubCompileOnCall)), 0u);
  EXPECT_EQ(vsMethodEntry_stubOfWord(vsMethodEntry_stubAddress(1) - kMethodEntryTrapBytes - 4), 0u);
}

}  // namespace

}  // namespace jit_policy_test
