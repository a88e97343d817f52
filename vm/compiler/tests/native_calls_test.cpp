// The native-call stubs as compiled code calls them: a table of the six
// result kinds, called directly and (ARM) from code the assembler built with
// r0 the VM globals and r1 the native, the result in r0 (r0:r1) and r4-r11
// intact; a reference result that a collection requested during the call
// moves comes back at its new address; a reference native that threw gives
// 0 and leaves the result word 0; the trace word brackets each call with
// the trace hooks (the program links with the hooks wrapped, see
// CMakeLists.txt).
#include "vm/core/interp/native_calls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "port/device.h"
#include "tests/core/core_fixture.h"
#include "vm/compiler/arm_assembler.h"
#include "vm/compiler/jit_code.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/peak_usage.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/natives/native_method.h"
#include "vm/core/threads/thread_record.h"

namespace native_calls_test {

// What ran, in order: the hooks and the test natives.
std::string gLog;

// The wrappers of the hooks (linked with --wrap of their C++ names).
extern "C" {
void __real__Z20vsOs_nativeCallBeginv();
void __real__Z18vsOs_nativeCallEndv();
void __wrap__Z20vsOs_nativeCallBeginv() {
  gLog += "begin ";
  __real__Z20vsOs_nativeCallBeginv();
}
void __wrap__Z18vsOs_nativeCallEndv() {
  gLog += "end ";
  __real__Z18vsOs_nativeCallEndv();
}
#if defined(__arm__)
void vsTest_callCode(uint32_t* file, uint32_t entry);
#endif
}

namespace {

// The object the reference natives return (held by the test).
VmHandle* gObject = nullptr;
// Its address when the native returned it.
VmRef gReturned = 0;

void intNative() {
  gLog += "native ";
  vsNativeMethod_setReturnInt(-5);
}
void floatNative() {
  gLog += "native ";
  vsNativeMethod_setReturnInt(0x3FC00000);  // 1.5f
}
void longNative() {
  gLog += "native ";
  vsNativeMethod_setReturnLong(0x89ABCDEFu, 0x01234567u);
}
void doubleNative() {
  gLog += "native ";
  vsNativeMethod_setReturnDouble(0x00000001u, 0x3FF80000u);  // 1.5 and a bit
}
void objectNative() {
  gLog += "native ";
  gReturned = gObject->object;
  vsNativeMethod_setReturnInt(static_cast<int32_t>(gReturned));
}
void voidNative() { gLog += "native "; }
// Returns the object and asks for a collection, which moves it.
void movingNative() {
  objectNative();
  vsNativeMethod_deferredCollectionBytes = 64;
}
void throwingNative() {
  objectNative();
  vsNativeMethod_throwException("java/lang/IllegalMonitorStateException");
  vsNativeMethod_setReturnInt(static_cast<int32_t>(gReturned));
}

ThreadRecord* thread() { return vsWord_toPointer<ThreadRecord>(vsVmGlobals.currentThread); }

enum class Kind { Int, Float, Long, Double, Object, Void };

struct Case {
  const char* name;
  Kind kind;
  VsNativeFunction native;
  uint32_t stub;  // the stub's address
};

uint32_t address(const void* f) { return vsWord_fromPointer(f); }

const Case kCases[] = {
    {"int", Kind::Int, &intNative, address(reinterpret_cast<const void*>(&vsNativeCall_int))},
    {"float", Kind::Float, &floatNative, address(reinterpret_cast<const void*>(&vsNativeCall_float))},
    {"long", Kind::Long, &longNative, address(reinterpret_cast<const void*>(&vsNativeCall_long))},
    {"double", Kind::Double, &doubleNative, address(reinterpret_cast<const void*>(&vsNativeCall_double))},
    {"object", Kind::Object, &objectNative, address(reinterpret_cast<const void*>(&vsNativeCall_object))},
    {"void", Kind::Void, &voidNative, address(reinterpret_cast<const void*>(&vsNativeCall_void))},
};

// The result words a C++ call of the stub gives (r0, r1 as AAPCS returns
// them; r1 0 for one-word results).
struct Words {
  uint32_t r0, r1;
  bool operator==(const Words&) const = default;
};

Words callDirect(const Case& k, VsNativeFunction native) {
  VmGlobals* g = &vsVmGlobals;
  switch (k.kind) {
    case Kind::Int: return {static_cast<uint32_t>(vsNativeCall_int(g, native)), 0};
    case Kind::Float: return {vsNativeCall_float(g, native), 0};
    case Kind::Long: {
      const uint64_t v = vsNativeCall_long(g, native);
      return {static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
    }
    case Kind::Double: {
      const uint64_t v = vsNativeCall_double(g, native);
      return {static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
    }
    case Kind::Object: return {vsNativeCall_object(g, native), 0};
    case Kind::Void: vsNativeCall_void(g, native); return {0, 0};
  }
  return {0, 0};
}

// What each kind must give.
Words expected(const Case& k) {
  switch (k.kind) {
    case Kind::Int: return {0xFFFFFFFBu, 0};
    case Kind::Float: return {0x3FC00000u, 0};
    case Kind::Long: return {0x89ABCDEFu, 0x01234567u};
    case Kind::Double: return {0x00000001u, 0x3FF80000u};
    case Kind::Object: return {gObject->object, 0};
    case Kind::Void: return {0, 0};
  }
  return {0, 0};
}

class NativeCallsTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    vsVmGlobals.currentThread = vsJavaHeap_newThreadRecord();
    ASSERT_NE(vsVmGlobals.currentThread, 0u);
    gLog.clear();
    vsNativeCall_traceWord = 0;
  }
  void TearDown() override {
    vsNativeCall_traceWord = 0;
    gObject = nullptr;
    vsVmGlobals.currentThread = 0;
  }
};

// The object the reference natives return, held in a handle on the VM
// thread's stack for the test's run.
struct Held {
  Held() {
    vsHandle_push(&object, vsJavaHeap_newIntArray(4));
    gObject = &object;
  }
  ~Held() {
    gObject = nullptr;
    vsHandle_close(&object);
  }
  VmHandle object;
};

TEST_F(NativeCallsTest, EachStubReturnsItsResultWords) {
  Held held;
  for (const Case& k : kCases) {
    Words got = callDirect(k, k.native);
    if (k.kind == Kind::Void) got = {0, 0};
    EXPECT_EQ(got, expected(k)) << k.name;
  }
}

// The trace word, read at each call: set, the hooks run once each around
// the native; clear, neither runs.
TEST_F(NativeCallsTest, TheTraceWordBracketsEachCallWithTheHooks) {
  Held held;
  for (uint32_t word : {1u, 0u}) {
    for (const Case& k : kCases) {
      vsNativeCall_traceWord = word;
      gLog.clear();
      callDirect(k, k.native);
      EXPECT_EQ(gLog, word != 0 ? "begin native end " : "native ") << k.name << " word " << word;
    }
  }
}

TEST_F(NativeCallsTest, AReferenceResultMovedByTheRequestedCollectionComesBackAtItsNewAddress) {
  Held held;
  const Case& k = kCases[4];
  ASSERT_EQ(k.kind, Kind::Object);
  const Words got = callDirect(k, &movingNative);
  EXPECT_NE(gReturned, gObject->object) << "the collection moved the object";
  EXPECT_EQ(got.r0, gObject->object);
  EXPECT_EQ(vsNativeMethod_deferredCollectionBytes, 0u);
}

TEST_F(NativeCallsTest, AReferenceNativeThatThrewGivesZeroAndClearsTheResultWord) {
  Held held;
  const Words got = callDirect(kCases[4], &throwingNative);
  EXPECT_EQ(got.r0, 0u);
  EXPECT_EQ(thread()->resultLow, 0u);
  EXPECT_EQ(takePending(), "java/lang/IllegalMonitorStateException");
}

#if defined(__arm__)
// Code the assembler built that calls the stub as compiled code does: r0
// the globals and r1 the native, as the caller set them; the link register
// kept on the native stack (8-byte aligned) around the call.
struct ArmCall {
  ArmCall() {
    vsHandle_push(&code, vsJavaHeap_newCompiledCode(kBuffer));
    armAsm_init(&a, &code.object, kBuffer);
  }
  ~ArmCall() {
    armAsm_fin(&a);
    vsHandle_close(&code);
  }
  // Calls the stub; the register file afterwards.
  void run(uint32_t stub, uint32_t (&file)[16]) {
    armAsm_emitChecked(&a, armEnc_memImm(ArmCond::AL, false, false, kArmLr, kArmSp, -8, ArmIndex::PreIndex));
    armAsm_loadConstant(&a, kArmIpReg, stub, ArmCond::AL);
    armAsm_movReg(&a, kArmLr, kArmPc, false, ArmCond::AL);
    armAsm_movReg(&a, kArmPc, kArmIpReg, false, ArmCond::AL);
    armAsm_emitChecked(&a, armEnc_memImm(ArmCond::AL, true, false, kArmPc, kArmSp, 8, ArmIndex::PostIndex));
    armAsm_flushPool(&a, true);
    ASSERT_EQ(a.failure, 0);
    JkDeviceInitInstructionCache();
    ASSERT_TRUE(jitCode_flushInstructionCache(code.object));
    vsTest_callCode(file, code.object + kCompiledCodeHeadBytes);
  }
  static constexpr uint32_t kBuffer = 256;
  VmHandle code;
  ArmAssembler a;
};

bool twoWords(Kind kind) { return kind == Kind::Long || kind == Kind::Double; }

// r0 the globals, r1 the native, r4-r11 marks.
void fill(uint32_t (&file)[16], VsNativeFunction native) {
  for (uint32_t i = 0; i < 16; ++i) file[i] = 0x11110000u * (i & 0xF) + i;
  file[0] = vsWord_fromPointer(&vsVmGlobals);
  file[1] = vsWord_fromPointer(reinterpret_cast<const void*>(native));
  file[15] = 0;
}

TEST_F(NativeCallsTest, ArmCodeCallsEachStubWithTheGlobalsAndTheNative) {
  Held held;
  for (const Case& k : kCases) {
    uint32_t file[16];
    fill(file, k.native);
    uint32_t marks[16];
    for (uint32_t i = 0; i < 16; ++i) marks[i] = file[i];
    gLog.clear();
    ArmCall call;
    call.run(k.stub, file);
    EXPECT_EQ(gLog, "native ") << k.name;
    if (k.kind != Kind::Void) {
      EXPECT_EQ(file[0], expected(k).r0) << k.name;
      if (twoWords(k.kind)) {
        EXPECT_EQ(file[1], expected(k).r1) << k.name << " high word in r1";
      }
    }
    for (uint32_t r = 4; r <= 11; ++r) EXPECT_EQ(file[r], marks[r]) << k.name << " r" << r;
  }
  // The moved reference and the thrown one, called from ARM code too.
  uint32_t file[16];
  fill(file, &movingNative);
  ArmCall moving;
  moving.run(kCases[4].stub, file);
  EXPECT_NE(gReturned, gObject->object);
  EXPECT_EQ(file[0], gObject->object) << "moved result";
  fill(file, &throwingNative);
  ArmCall throwing;
  throwing.run(kCases[4].stub, file);
  EXPECT_EQ(file[0], 0u);
  EXPECT_EQ(thread()->resultLow, 0u);
  EXPECT_EQ(takePending(), "java/lang/IllegalMonitorStateException");
}
#endif

}  // namespace

}  // namespace native_calls_test
