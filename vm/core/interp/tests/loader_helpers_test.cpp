// Raising exceptions by class name, the bodies of methods without code, the
// method entry kinds and the load-time preparation of bytecode, over a core
// started without a class image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/core/core_fixture.h"
#include "vm/core/interp/bytecode_preparation.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/interp/method_entries.h"
#include "vm/core/interp/method_helpers.h"
#include "vm/core/interp/native_bodies.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/method_lookup.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/model/well_known_symbols.h"

namespace {

using LoaderHelpersTest = CoreTest;

// A message, when given, follows the class name in quotes; a null message leaves the class name
// alone.
TEST_F(LoaderHelpersTest, ExceptionsCarryTheirMessageInTheFirstField) {
  vsException_raise(kNoClassDefFoundClass, "some/Name");
  EXPECT_EQ(takePending(), "java/lang/NoClassDefFoundError \"some/Name\"");
  vsException_raise(kVmErrorClass, nullptr);
  EXPECT_EQ(takePending(), "java/lang/Error");
  // A class that cannot be found gives way to an Error naming it.
  vsException_raise("no/Such/Exception", "lost");
  // The message "lost" is dropped, and the Error's message is the name of the class that could not
  // be found.
  EXPECT_EQ(takePending(), "java/lang/Error \"no/Such/Exception\"");
}

// Codes are printed with "%3d", so they are padded with spaces to three characters but never cut:
// 7 gives "  7", 56 gives " 56", and 1234 keeps all four digits.
TEST_F(LoaderHelpersTest, CodesAreThreeCharactersWide) {
  const std::pair<int32_t, const char*> cases[] = {{0, "  0"}, {7, "  7"}, {56, " 56"}, {104, "104"}, {1234, "1234"}};
  for (const auto& [code, text] : cases) {
    vsException_raiseWithCode(kVmErrorClass, code);
    EXPECT_EQ(takePending(), std::string("java/lang/Error \"") + text + "\"");
  }
}

// The second argument picks the exception: 1 gives NoClassDefFoundError and 0
// ClassNotFoundException, both with the name as their message.
TEST_F(LoaderHelpersTest, ClassNotFoundFollowsTheKind) {
  // The name is held in a handle and passed by its slot, and it stays open until both raises are
  // done.
  VmHandle name;
  vsHandle_push(&name, symbol("a/B"));
  vsException_raiseClassNotFound(&name.object, 1);
  EXPECT_EQ(takePending(), "java/lang/NoClassDefFoundError \"a/B\"");
  vsException_raiseClassNotFound(&name.object, 0);
  EXPECT_EQ(takePending(), "java/lang/ClassNotFoundException \"a/B\"");
  vsHandle_close(&name);
  // With kind 1 an illegal access becomes java/lang/Error with code 94 (kErrAccessDenied) rather
  // than an IllegalAccessException.
  vsException_throwIllegalAccess(1);
  EXPECT_EQ(takePending(), "java/lang/Error \" 94\"");
}

// Each body raises java/lang/Error with a code from vm_errors.h: 106 (kErrAbstractMethodCalled)
// for an abstract method, 99 for a missing interface method, and 94 (kErrAccessDenied) for an
// interface method that is not public.
TEST_F(LoaderHelpersTest, BodiesWithoutCodeRaise) {
  vsNative_abstractBody();
  EXPECT_EQ(takePending(), "java/lang/Error \"106\"");
  vsNative_interfaceMethodMissingBody();
  EXPECT_EQ(takePending(), "java/lang/Error \" 99\"");
  vsNative_interfaceMethodNotPublicBody();
  EXPECT_EQ(takePending(), "java/lang/Error \" 94\"");
  // An unbound native and a method entered through an intrinsic entry name
  // themselves, read from their interpreter frame: the method lies one word
  // below the frame pointer, the pop pointer 8 above.
  const struct {
    const char* cls;
    const char* name;
    const char* descriptor;
    void (*body)();
    const char* expected;
  } natives[] = {{"fin/Finalized", "finalize", "()V", vsNative_unboundBody, "java/lang/Error \"finalize\""},
                 {"java/lang/Math", "sqrt", "(D)D", vsNative_intrinsicBody, "java/lang/Error \"sqrt\""},
                 {"java/lang/String", "indexOf", "(II)I", vsNative_intrinsicBody, "java/lang/Error \"indexOf\""}};
  for (const auto& n : natives) {
    // The fixture's core must already hold each class and method, since the body reads a name from
    // a real method record; ASSERT ends the case if either is missing.
    const ClassRecord* holder = loaded(n.cls);
    ASSERT_NE(holder, nullptr);
    const VmRef method = vsClass_findMethodInClass(holder, symbol(n.name), descriptor(n.descriptor));
    ASSERT_NE(method, 0u) << n.name;
    // Only frame[4] is filled. The expected messages carry just the method's name, with no class
    // or descriptor.
    VmWord frame[7] = {};
    frame[4] = method;
    vsNative_popPointer = vsWord_fromPointer(&frame[5]) + 8;
    n.body();
    EXPECT_EQ(takePending(), n.expected);
  }
}

// For the five accessor kinds, maxStack is read back as the field's type and maxLocals as its
// offset. For any other kind the call answers false, and both outputs keep the 0 they start with.
TEST_F(LoaderHelpersTest, FastAccessorsAreTheFiveAccessorEntries) {
  const struct {
    MethodEntryKind kind;
    bool expected;
  } cases[] = {{kEntryAccessorByte, true},  {kEntryAccessorShort, true}, {kEntryAccessorChar, true},
               {kEntryAccessorWord, true},  {kEntryAccessorLong, true},  {kEntryGeneral, false},
               {kEntryNoExtraLocals, false}, {kEntryExtraLocals4, false}};
  for (const auto& c : cases) {
    VmHandle m;
    // A method record with 5 code bytes; only its stack, locals and entry address matter here.
    vsHandle_push(&m, vsJavaHeap_newMethod(5));
    MethodRecord* method = vsRef_as<MethodRecord>(m.object);
    method->maxStack = kTypeLong;
    method->maxLocals = 12;
    // The cases differ only in this entry address, so the answer follows the address that is set.
    vsMethod_setEntryAddress(method, vsMethodEntry_address(c.kind));
    int32_t type = 0;
    uint32_t offset = 0;
    EXPECT_EQ(vsMethod_isFastAccessor(method, &type, &offset), c.expected) << vsMethodEntry_name(c.kind);
    EXPECT_EQ(type, c.expected ? kTypeLong : 0) << vsMethodEntry_name(c.kind);
    EXPECT_EQ(offset, c.expected ? 12u : 0u) << vsMethodEntry_name(c.kind);
    vsHandle_close(&m);
  }
}

// The extra locals are maxLocals minus parameterWords: 1-1=0 gives kEntryNoExtraLocals, 2-1=1
// kEntryExtraLocals1, 4-1=3 kEntryExtraLocals3, 5-1=4 kEntryExtraLocals4, and 6-1=5, past four,
// kEntryGeneral. A synchronized method takes kEntryGeneral even with no extra locals, and a static
// method with 0 locals and 0 parameters has none.
TEST_F(LoaderHelpersTest, TheEntryKindFollowsTheExtraLocals) {
  struct Case {
    uint16_t flags;
    uint16_t maxLocals;
    uint16_t parameterWords;
    MethodEntryKind kind;
  };
  const Case cases[] = {
      {0, 1, 1, kEntryNoExtraLocals},     {0, 2, 1, kEntryExtraLocals1}, {0, 4, 1, kEntryExtraLocals3},
      {0, 5, 1, kEntryExtraLocals4},      {0, 6, 1, kEntryGeneral},      {kMethodSynchronized, 1, 1, kEntryGeneral},
      {kMethodStatic, 0, 0, kEntryNoExtraLocals},
  };
  for (const Case& c : cases) {
    VmHandle m;
    vsHandle_push(&m, vsJavaHeap_newMethod(1));
    MethodRecord* method = vsRef_as<MethodRecord>(m.object);
    method->accessFlags = c.flags;
    method->maxLocals = c.maxLocals;
    method->parameterWords = c.parameterWords;
    // The kind is chosen from the flags and counts set just above.
    jitEntry_setInterpreted(method);
    EXPECT_EQ(vsMethodEntry_kindOfWord(*method->entryWord.get()), c.kind) << c.maxLocals;
    // The entry word lies kMethodEntryTrapBytes before the never-compile address of its kind.
    EXPECT_EQ(*method->entryWord.get() + kMethodEntryTrapBytes, vsMethodEntry_neverCompileAddress(c.kind));
    EXPECT_EQ(method->entryWord.get(), &method->ownEntry) << "a loaded method's entry word is its own";
    vsHandle_close(&m);
  }
  // These are the names the failure messages above print for each kind.
  EXPECT_STREQ(vsMethodEntry_name(kEntryGeneral), "vsInterpreter_entryGeneral");
  EXPECT_STREQ(vsMethodEntry_name(kEntryNativeDirectReference), "vsInterpreter_entryNativeDirectReference");
  // A bare entry address gives -1, so kindOfWord recognizes only entry words as methods hold them.
  EXPECT_EQ(vsMethodEntry_kindOfWord(vsMethodEntry_address(kEntryGeneral)), -1) << "the entry point is not a record";
}

// Everything a test checks after vsMethod_prepareBytecode: its result, the pending exception as
// text (empty when none), and the method's code, flags and maxStack afterwards.
struct Prepared {
  int32_t result;
  std::string error;
  std::vector<uint8_t> code;
  uint16_t flags;
  uint16_t maxStack;
};

// Builds a method from the given bytes, with maxStack 2 unless told otherwise, prepares it and
// returns the snapshot; the handle is closed before returning.
Prepared prepare(const std::vector<uint8_t>& code, uint16_t maxStack = 2) {
  VmHandle m;
  vsHandle_push(&m, vsJavaHeap_newMethod(static_cast<uint16_t>(code.size())));
  MethodRecord* method = vsRef_as<MethodRecord>(m.object);
  method->maxStack = maxStack;
  // The copy is skipped for empty code, where data() may be null.
  if (!code.empty()) std::memcpy(method->code, code.data(), code.size());
  Prepared p;
  p.result = vsMethod_prepareBytecode(&m.object);
  p.error = CoreTest::takePending();
  // The preparation receives the handle's slot, so the record is fetched again from it rather than
  // through the earlier pointer.
  method = vsRef_as<MethodRecord>(m.object);
  // The code is read up to codeLength as it stands after preparation, not up to the input's size.
  p.code.assign(method->code, method->code + method->codeLength);
  p.flags = method->accessFlags;
  p.maxStack = method->maxStack;
  vsHandle_close(&m);
  return p;
}

}  // namespace

namespace {

TEST_F(LoaderHelpersTest, PreparationRefusesBrokenCode) {
  struct Case {
    std::vector<uint8_t> code;
    const char* error;
  };
  // 104 (kErrBadBytecode) covers missing, cut-off or forbidden instructions, and also wide alone
  // at the end or before ret. 105 (kErrBadWide) is for wide before an opcode it cannot widen.
  const Case cases[] = {
      {{}, "java/lang/Error \"104\""},                          // no code at all
      {{0xca, 0xb1}, "java/lang/Error \"104\""},                // breakpoint
      {{0xf1, 0x04, 0xb4, 0x00, 0x01, 0xb1}, "java/lang/Error \"104\""},  // a fused load: only the VM writes one
      {{0xf3, 0x04, 0x2c, 0xbe, 0xa1, 0xff, 0xfc, 0xb1}, "java/lang/Error \"104\""},
      {{0xa8, 0x00, 0x03, 0xb1}, "java/lang/Error \"104\""},    // jsr
      {{0xc4, 0xa9, 0x00, 0x01, 0xb1}, "java/lang/Error \"104\""},  // wide ret
      {{0xc4, 0x00, 0xb1}, "java/lang/Error \"105\""},          // wide nop
      {{0xc4, 0xc4, 0x15, 0x00}, "java/lang/Error \"105\""},    // wide wide
      {{0xc4, 0xf4, 0x00, 0x00}, "java/lang/Error \"105\""},    // wide before a VM opcode
      {{0xc4}, "java/lang/Error \"104\""},                      // wide at the end
      {{0x11, 0x00}, "java/lang/Error \"104\""},                // sipush cut off
      {{0xaa, 0x00, 0x00, 0x00}, "java/lang/Error \"104\""},    // switch head cut off
      {{0xc4, 0x15, 0x01, 0x00, 0xac}, ""},                       // wide iload
      {{0x00, 0xb1}, ""},
  };
  for (const Case& c : cases) {
    const Prepared p = prepare(c.code);
    EXPECT_EQ(p.error, c.error) << c.code.size();
    // The result is 1 exactly when no exception was raised, and 0 otherwise.
    EXPECT_EQ(p.result, c.error[0] == '\0' ? 1 : 0) << c.code.size();
  }
}

// The table's words are big-endian in the class file and must read back as native int32_t values,
// whatever padding the opcode's position needs.
TEST_F(LoaderHelpersTest, SwitchTablesTurnToMachineOrderAtEveryAlignment) {
  // The opcode goes at offsets 0 to 3 in turn, so the padding after it takes every length from
  // three bytes down to none.
  for (uint32_t at = 0; at < 4; ++at) {
    std::vector<uint8_t> code(at, 0x00);  // nops in front
    code.push_back(0xaa);                 // tableswitch
    while (code.size() % 4 != 0) code.push_back(0);
    // The words are the default 0x10, low -2 and high 1, then high - low + 1 = 4 jump offsets,
    // seven words in all.
    for (uint32_t word : {0x00000010u, 0xfffffffeu, 0x00000001u, 0x01020304u, 0x05060708u, 0x090a0b0cu, 0x0d0e0f10u})
      for (int shift = 24; shift >= 0; shift -= 8) code.push_back(static_cast<uint8_t>(word >> shift));
    code.push_back(0xb1);
    const Prepared p = prepare(code);
    ASSERT_EQ(p.result, 1) << at << p.error;
    // The table starts at the first multiple of four after the opcode. For at = 0 to 3 that is (at
    // + 4) & ~3 = 4 each time.
    const size_t table = (at + 4) & ~size_t{3};
    int32_t words[7];
    std::memcpy(words, p.code.data() + table, sizeof words);
    EXPECT_EQ(words[0], 0x10) << at;
    EXPECT_EQ(words[1], -2) << at;
    EXPECT_EQ(words[2], 1) << at;
    EXPECT_EQ(words[3], 0x01020304) << at;
    EXPECT_EQ(words[6], 0x0d0e0f10) << at;
    // A method holding a switch is marked with kMethodSyntheticOrSwitch.
    EXPECT_EQ(p.flags & kMethodSyntheticOrSwitch, kMethodSyntheticOrSwitch);
  }
  // A negative lookupswitch count, and a table that runs past the code.
  const std::vector<uint8_t> negative = {0xab, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xb1};
  // After three padding bytes come a default of 0 and a pair count of -1.
  EXPECT_EQ(prepare(negative).error, "java/lang/Error \"104\"");
  const std::vector<uint8_t> past = {0xab, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0xb1};
  // A count of one pair needs eight more bytes, but only the final byte follows.
  EXPECT_EQ(prepare(past).error, "java/lang/Error \"104\"");
}

// Code with monitor and invoke instructions sets exactly kMethodHasMonitors and kMethodHasInvokes,
// and maxStack grows by 14, from 3 to 17.
TEST_F(LoaderHelpersTest, MonitorsAndInvokesAreFlagged) {
  const std::vector<uint8_t> code = {0x2a, 0xc2, 0x2a, 0xc2, 0x2a, 0xc3, 0x2a, 0xc3, 0xb8, 0x00, 0x01, 0xb1};
  const Prepared p = prepare(code, 3);
  ASSERT_EQ(p.result, 1) << p.error;
  EXPECT_EQ(p.flags, kMethodHasMonitors | kMethodHasInvokes);
  EXPECT_EQ(p.maxStack, 3 + 14);
  // From maxStack 65528 the same growth would reach 65542, past what a uint16_t holds; the test
  // expects OutOfMemoryError instead.
  EXPECT_EQ(prepare({0x2a, 0xc2, 0xb1}, 65528).error, "java/lang/OutOfMemoryError");
}

}  // namespace
