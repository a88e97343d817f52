// The typed accessors of natives over the core started with the system
// library: field ids and offsets, fields by id, name and offset, static
// fields by class name and by offset, array elements and regions, array
// creation, the String readers and native string copies, and the local
// frames whose slots the collector treats as roots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/core/core_fixture.h"
#include "vm/core/interp/native_bodies.h"
#include "vm/core/memory/finalization.h"
#include "vm/core/memory/gc_front.h"
#include "vm/core/memory/global_refs.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/string_factory.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"
#include "vm/core/natives/native_roots.h"
#include "vm/core/threads/thread_record.h"

namespace native_accessors_test {

namespace {

// Four slots: instance() overwrites slot 0 with the class mirror on every call, so the tests keep
// their own references in slots 1 to 3.
constexpr uint32_t kSlots = 4;
// The fixture's local frame: VM storage, whose addresses fit VM words (the
// fixture object itself does not live there).
VS_VMBSS(NativeFrame) gFrame;
// The frame's slots. A reference stored here stays reachable across collections for as long as
// gFrame is pushed.
VS_VMBSS(VmRef[kSlots]) gSlots;

// Each test starts with a new thread record as the current thread and gFrame pushed as the
// innermost local frame. TearDown pops gFrame, so a test that pushes frames of its own must pop
// them all before it returns.
class NativeAccessorsTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    vsVmGlobals.currentThread = vsJavaHeap_newThreadRecord();
    ASSERT_NE(vsVmGlobals.currentThread, 0u);
    vsNativeMethod_pushLocalFrame(kSlots, &gFrame, gSlots);
  }
  void TearDown() override {
    // If a nested frame is still open, gFrame is not the head of the local-frame list, and the
    // check names the test that left it open.
    EXPECT_EQ(vsNativeMethod_localFrames, vsWord_fromPointer(&gFrame)) << "a frame left open";
    vsNativeMethod_popLocalFrame(&gFrame);
    vsVmGlobals.currentThread = 0;
  }

  // Gives the mirror object of a class already loaded by the fixture, as a reference the natives
  // accept.
  static VmRef mirror(const char* name) { return vsRef_of(vsClass_mirror(loaded(name))); }
  // A zeroed instance of the class.
  VmRef instance(const char* name) {
    // The mirror is held in slot 0 during the allocation, so the frame roots it while the new
    // object is created.
    slots_[0] = mirror(name);
    const VmRef object = vsNativeMethod_newObject(slots_[0]);
    EXPECT_NE(object, 0u) << name;
    return object;
  }

  // Points at gSlots, so the slot addresses passed as `VmRef*` arguments lie in VM storage, as the
  // frame's do.
  VmRef* const slots_ = gSlots;
};

// Narrow fields (Z, B, C, S) are identified by their byte offset. Other fields use a word index
// counted from byte offset 4. For example, str at 28 gives 28/4 - 1 = 6, l1 at 4 gives 0 and d1 at
// 16 gives 3. The lookup by mirror and the lookup by class name must agree, and an inherited field
// keeps the id from its declaring class.
TEST_F(NativeAccessorsTest, FieldIdsAreByteOffsetsForNarrowFieldsElseWordIndexes) {
  struct Case {
    const char* className;
    const char* name;
    const char* signature;
    int32_t id;
  };
  const Case kCases[] = {
      {"layout/Fields", "i1", "I", 2},                    // int at byte offset 12
      {"nat/Accessed", "flag", "Z", 13},                  // boolean at byte offset 13
      {"nat/Accessed", "small", "B", 12},                 // byte at 12
      {"layout/Fields", "c1", "C", 38},                   // char at 38
      {"layout/Fields", "s1", "S", 36},                   // short at 36
      {"layout/Fields", "str", "Ljava/lang/String;", 6},  // a longer signature: word index of 28
      {"layout/Fields", "l1", "J", 0},                    // long at 4
      {"layout/Fields", "d1", "D", 3},                    // double at 16
      {"nat/AccessedChild", "flag", "Z", 13},             // inherited
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(vsNativeMethod_getFieldId(c.name, c.signature, mirror(c.className)), c.id)
        << c.className << "." << c.name;
    EXPECT_EQ(vsNativeMethod_getFieldIdByClassName(c.name, c.signature, c.className), c.id)
        << c.className << "." << c.name;
  }
  // The boolean form takes no signature and gives the same id as the "Z" lookup above.
  EXPECT_EQ(vsNativeMethod_getBooleanFieldId("flag", mirror("nat/Accessed")), 13);
}

// The flag chooses between statics and instance fields. A field of the other kind, a missing name
// or a wrong signature each give offset 0. Instance lookups on the child find fields declared in
// the superclass, but the static lookup of sint through the child gives 0. The results are byte
// offsets.
TEST_F(NativeAccessorsTest, FindFieldOffsetTellsStaticFromInstanceAndTheDeclaringClass) {
  slots_[1] = mirror("nat/Accessed");
  slots_[2] = mirror("nat/AccessedChild");
  struct Case {
    int slot;
    const char* name;
    const char* signature;
    int32_t isStatic;
    int32_t offset;
  };
  const Case kCases[] = {
      {1, "second", "I", 0, 8}, {1, "flag", "Z", 0, 13},          {1, "second", "I", 1, 0},  // not static
      {1, "sint", "I", 1, 64},  {1, "sint", "I", 0, 0},                                      // static
      {1, "sflag", "Z", 1, 48}, {2, "sint", "I", 1, 0},  // declared in the superclass
      {2, "second", "I", 0, 8}, {2, "wide", "J", 0, 16},          {1, "missing", "I", 0, 0},
      {1, "second", "J", 0, 0}, {1, "second", "Lno/Such;", 0, 0},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(vsNativeMethod_findFieldOffset(&slots_[c.slot], c.name, c.signature, c.isStatic), c.offset)
        << c.name << " " << c.signature << " static " << c.isStatic;
  // These are the instance and static forms without the flag: ref lies at byte 24 in the child,
  // and the static sref lies at 88.
  EXPECT_EQ(vsNativeMethod_getFieldOffset(&slots_[2], "ref", "Ljava/lang/Object;"), 24);
  EXPECT_EQ(vsNativeMethod_getStaticFieldOffset(&slots_[1], "sref", "Ljava/lang/Object;"), 88);
  // None of the failed lookups above may leave an exception pending.
  EXPECT_EQ(takePending(), "") << "lookups leave nothing pending";
}

TEST_F(NativeAccessorsTest, InstanceFieldsByIdNameAndOffsetKeepTheirWidths) {
  slots_[1] = instance("nat/AccessedChild");
  const int32_t flag = vsNativeMethod_getBooleanFieldId("flag", mirror("nat/Accessed"));
  const int32_t small = vsNativeMethod_getFieldId("small", "B", mirror("nat/Accessed"));
  const int32_t second = vsNativeMethod_getFieldId("second", "I", mirror("nat/Accessed"));
  // Only the low byte is stored. 0x1FF reads back as 0xFF through the unsigned boolean getter, and
  // -2 reads back signed through the byte getter.
  vsNativeMethod_setBooleanField(flag, slots_[1], 0x1FF);
  vsNativeMethod_setByteField(small, slots_[1], -2);
  vsNativeMethod_setIntField(second, slots_[1], 0x12345678);
  EXPECT_EQ(vsNativeMethod_getBooleanField(flag, slots_[1]), 0xFFu);
  EXPECT_EQ(vsNativeMethod_getByteField(small, slots_[1]), -2);
  EXPECT_EQ(vsNativeMethod_getIntField(second, slots_[1]), 0x12345678);
  // Offset 4 holds first, the int with word id 0. It must still be zero after the writes to
  // offsets 8, 12 and 13.
  EXPECT_EQ(vsNativeMethod_getIntFieldAt(&slots_[1], 4), 0) << "the neighbour stays";
  EXPECT_EQ(vsNativeMethod_getFieldByName("small", "B", slots_[1]), -2);
  EXPECT_EQ(vsNativeMethod_getFieldByName("flag", "Z", slots_[1]), 0xFF);
  // The stored byte is the low byte of 0x100, which is 0. Offset 13 reads 0 while byte 12 keeps
  // -2.
  vsNativeMethod_setFieldByName("flag", "Z", slots_[1], 0x100);
  EXPECT_EQ(vsNativeMethod_getByteFieldAt(&slots_[1], 13), 0);
  EXPECT_EQ(vsNativeMethod_getByteFieldAt(&slots_[1], 12), -2) << "a narrow store writes its own width";
  // Word id 0 is byte offset 4, which is why the int field first reads 77 by name.
  vsNativeMethod_setWordField(0, slots_[1], 77);
  EXPECT_EQ(vsNativeMethod_getFieldByName("first", "I", slots_[1]), 77);

  slots_[2] = vsNativeMethod_createString(reinterpret_cast<const uint16_t*>(u"v"), 1);
  vsNativeMethod_setObjectFieldByName("ref", "Ljava/lang/Object;", slots_[1], slots_[2]);
  EXPECT_EQ(vsNativeMethod_getObjectFieldByName("ref", "Ljava/lang/Object;", slots_[1]), slots_[2]);
  // Word id 5 is byte offset 24 (24/4 - 1), where ref lives.
  EXPECT_EQ(vsNativeMethod_getObjectField(5, slots_[1]), slots_[2]);
  // The At forms take the value and the destination by slot address. Slot 0 still holds the
  // AccessedChild mirror from instance(), so slot 3 must receive that same mirror.
  vsNativeMethod_setObjectFieldAt(&slots_[1], 24, &slots_[0]);
  vsNativeMethod_getObjectFieldAt(&slots_[1], 24, &slots_[3]);
  EXPECT_EQ(slots_[3], slots_[0]);

  // The layout/Fields instance replaces the previous one in slot 1. Its old object is no longer
  // held by the frame.
  slots_[1] = instance("layout/Fields");
  struct Case {
    const char* name;
    int32_t offset;
    int32_t value;
    int32_t readBack;
  };
  // Each store keeps only the field's width, and each getter then extends the result. 0x180
  // becomes byte 0x80, read signed as -128. 0x1FE becomes 0xFE, read unsigned. 0x18001 becomes
  // 0x8001, read unsigned as a char and signed (-32767) as a short.
  const Case kNarrow[] = {{"b1", 40, 0x180, -128},
                          {"z1", 41, 0x1FE, 0xFE},
                          {"c1", 38, 0x18001, 0x8001},
                          {"s1", 36, 0x18001, -32767}};
  for (const Case& c : kNarrow) {
    // The offset chooses the typed setter, and the matching getter below reads the value back.
    switch (c.offset) {
      case 40:
        vsNativeMethod_setByteFieldAt(&slots_[1], c.offset, c.value);
        break;
      case 41:
        vsNativeMethod_setBooleanFieldAt(&slots_[1], c.offset, c.value);
        break;
      case 38:
        vsNativeMethod_setCharFieldAt(&slots_[1], c.offset, c.value);
        break;
      default:
        vsNativeMethod_setShortFieldAt(&slots_[1], c.offset, c.value);
        break;
    }
    const int32_t got =
        c.offset == 40   ? vsNativeMethod_getByteFieldAt(&slots_[1], c.offset)
        : c.offset == 41 ? static_cast<int32_t>(vsNativeMethod_getBooleanFieldAt(&slots_[1], c.offset))
        : c.offset == 38 ? static_cast<int32_t>(vsNativeMethod_getCharFieldAt(&slots_[1], c.offset))
                         : vsNativeMethod_getShortFieldAt(&slots_[1], c.offset);
    EXPECT_EQ(got, c.readBack) << c.name;
  }
  // The low word is passed first. Low 0x89ABCDEF and high 0x01234567 read back as
  // 0x0123456789ABCDEF.
  vsNativeMethod_setLongFieldAt(&slots_[1], 4, 0x89ABCDEF, 0x01234567);
  EXPECT_EQ(vsNativeMethod_getLongFieldAt(&slots_[1], 4), 0x0123456789ABCDEF);
  EXPECT_EQ(vsNativeMethod_getLongFieldByName("l1", slots_[1]), 0x0123456789ABCDEF);
  // Storing -2 leaves the low word at offset 4 as -2 and the high word at offset 8 as -1 (all
  // ones).
  vsNativeMethod_setLongFieldByName("l1", slots_[1], -2);
  EXPECT_EQ(vsNativeMethod_getIntFieldAt(&slots_[1], 4), -2) << "low word first";
  EXPECT_EQ(vsNativeMethod_getIntFieldAt(&slots_[1], 8), -1);
  // Doubles and floats move as raw bit patterns, never as host values.
  vsNativeMethod_setDoubleFieldByName("d1", slots_[1], 0x4000000000000000);
  EXPECT_EQ(vsNativeMethod_getDoubleFieldAt(&slots_[1], 16), 0x4000000000000000);
  // Low word 1 and high word 2 read back as 0x0000000200000001.
  vsNativeMethod_setDoubleFieldAt(&slots_[1], 16, 1, 2);
  EXPECT_EQ(vsNativeMethod_getDoubleFieldByName("d1", slots_[1]), 0x0000000200000001);
  vsNativeMethod_setFloatFieldByName("f1", slots_[1], 0x3F800000);
  EXPECT_EQ(vsNativeMethod_getFloatFieldAt(&slots_[1], 32), 0x3F800000u);
  vsNativeMethod_setFloatFieldAt(&slots_[1], 32, 0x40000000);
  EXPECT_EQ(vsNativeMethod_getFloatFieldByName("f1", slots_[1]), 0x40000000u);
  // f1 sits at byte 32, so its word id is 32/4 - 1 = 7.
  EXPECT_EQ(vsNativeMethod_getFloatField(7, slots_[1]), 0x40000000u);
  // Offset 12 is i1, the int with word id 2.
  vsNativeMethod_setIntFieldAt(&slots_[1], 12, 5);
  EXPECT_EQ(vsNativeMethod_getIntFieldAt(&slots_[1], 12), 5);
}

TEST_F(NativeAccessorsTest, StaticFieldsByNameWidenNarrowValuesAndNeedAnInitialisedClass) {
  // Never initialised: getters give 0 and setters do nothing.
  vsNativeMethod_setStaticDataField("sint", "I", "nat/Accessed", 9);
  EXPECT_EQ(vsNativeMethod_getStaticDataField("sint", "I", "nat/Accessed"), 0);
  slots_[1] = mirror("nat/Accessed");
  EXPECT_EQ(vsNativeMethod_getStaticIntFieldAt(&slots_[1], 64), 0) << "the setter wrote nothing";
  vsClass_setInitialized(loaded("nat/Accessed"));

  // A boolean static occupies a whole 32-bit slot. Storing -1 leaves 255 there, zero-extended from
  // the low byte. The same slot reads -1 through the byte getter and 255 through the boolean
  // getter.
  vsNativeMethod_setStaticDataField("sflag", "Z", "nat/Accessed", -1);
  EXPECT_EQ(vsNativeMethod_getStaticIntFieldAt(&slots_[1], 48), 255) << "the whole slot";
  EXPECT_EQ(vsNativeMethod_getStaticDataField("sflag", "Z", "nat/Accessed"), 255);
  EXPECT_EQ(vsNativeMethod_getStaticByteFieldAt(&slots_[1], 48), -1) << "read as a byte";
  EXPECT_EQ(vsNativeMethod_getStaticBooleanFieldAt(&slots_[1], 48), 255u);

  struct Case {
    const char* name;
    const char* signature;
    int32_t value;
    int32_t slot;  // the whole slot after the store
    int32_t read;  // the getter's value
  };
  // Each static occupies a 4-byte slot, widened according to its type. 0x180 stored as a byte
  // leaves -128 (sign-extended). -1 stored as a char leaves 0xFFFF (zero-extended). 0x18000 stored
  // as a short leaves -32768.
  const Case kCases[] = {
      {"sbyte", "B", 0x180, -128, -128},
      {"schar", "C", -1, 0xFFFF, 0xFFFF},
      {"sshort", "S", 0x18000, -32768, -32768},
      {"sint", "I", -7, -7, -7},
  };
  for (const Case& c : kCases) {
    vsNativeMethod_setStaticDataField(c.name, c.signature, "nat/Accessed", c.value);
    const int32_t offset = vsNativeMethod_getStaticFieldOffset(&slots_[1], c.name, c.signature);
    EXPECT_EQ(vsNativeMethod_getStaticIntFieldAt(&slots_[1], offset), c.slot) << c.name;
    EXPECT_EQ(vsNativeMethod_getStaticDataField(c.name, c.signature, "nat/Accessed"), c.read) << c.name;
  }
  // The char setter keeps the low 16 bits of 0x12345, which are 0x2345.
  vsNativeMethod_setStaticCharFieldAt(&slots_[1], 56, 0x12345);
  EXPECT_EQ(vsNativeMethod_getStaticCharFieldAt(&slots_[1], 56), 0x2345u);
  vsNativeMethod_setStaticShortFieldAt(&slots_[1], 60, 0xFFFF);
  EXPECT_EQ(vsNativeMethod_getStaticIntFieldAt(&slots_[1], 60), -1) << "sign-extended";
  EXPECT_EQ(vsNativeMethod_getStaticShortFieldAt(&slots_[1], 60), -1);
  // Offset 52 is the byte slot. Writing it must not touch the boolean slot four bytes below at 48.
  vsNativeMethod_setStaticByteFieldAt(&slots_[1], 52, 0x80);
  EXPECT_EQ(vsNativeMethod_getStaticIntFieldAt(&slots_[1], 52), -128) << "sign-extended";
  EXPECT_EQ(vsNativeMethod_getStaticIntFieldAt(&slots_[1], 48), 255) << "the boolean slot stays";
  // 0x101 keeps its low byte, so the boolean slot holds 1.
  vsNativeMethod_setStaticBooleanFieldAt(&slots_[1], 48, 0x101);
  EXPECT_EQ(vsNativeMethod_getStaticIntFieldAt(&slots_[1], 48), 1);

  // A long static stores its low word at its offset, as the next check reads.
  vsNativeMethod_setStaticLongField("slong", "nat/Accessed", 0x0123456789ABCDEF);
  EXPECT_EQ(vsNativeMethod_getStaticLongField("slong", "nat/Accessed"), 0x0123456789ABCDEF);
  const int32_t slong = vsNativeMethod_getStaticFieldOffset(&slots_[1], "slong", "J");
  EXPECT_EQ(static_cast<uint32_t>(vsNativeMethod_getStaticIntFieldAt(&slots_[1], slong)), 0x89ABCDEFu)
      << "low first";
  // The At forms take the low word, then the high word.
  vsNativeMethod_setStaticLongFieldAt(&slots_[1], slong, 1, 2);
  EXPECT_EQ(vsNativeMethod_getStaticLongFieldAt(&slots_[1], slong), 0x0000000200000001);
  vsNativeMethod_setStaticDoubleField("sdouble", "nat/Accessed", -3);
  EXPECT_EQ(vsNativeMethod_getStaticDoubleField("sdouble", "nat/Accessed"), -3);
  const int32_t sdouble = vsNativeMethod_getStaticFieldOffset(&slots_[1], "sdouble", "D");
  vsNativeMethod_setStaticDoubleFieldAt(&slots_[1], sdouble, 5, 6);
  EXPECT_EQ(vsNativeMethod_getStaticDoubleFieldAt(&slots_[1], sdouble), 0x0000000600000005);
  vsNativeMethod_setStaticFloatField("sfloat", "nat/Accessed", 0x3F800000);
  EXPECT_EQ(vsNativeMethod_getStaticFloatField("sfloat", "nat/Accessed"), 0x3F800000u);
  const int32_t sfloat = vsNativeMethod_getStaticFieldOffset(&slots_[1], "sfloat", "F");
  vsNativeMethod_setStaticFloatFieldAt(&slots_[1], sfloat, 0x40000000);
  EXPECT_EQ(vsNativeMethod_getStaticFloatFieldAt(&slots_[1], sfloat), 0x40000000u);
  // Offset 64 is sint, so a write by offset shows through the named getter.
  vsNativeMethod_setStaticIntFieldAt(&slots_[1], 64, 11);
  EXPECT_EQ(vsNativeMethod_getStaticDataField("sint", "I", "nat/Accessed"), 11);

  slots_[2] = vsNativeMethod_createString(reinterpret_cast<const uint16_t*>(u"s"), 1);
  vsNativeMethod_setStaticObjectField("sref", "Ljava/lang/Object;", "nat/Accessed", slots_[2]);
  EXPECT_EQ(vsNativeMethod_getStaticObjectField("sref", "Ljava/lang/Object;", "nat/Accessed"), slots_[2]);
  // The mirror in slot 1 is stored into sref at 88 and read back into slot 3.
  vsNativeMethod_setStaticObjectFieldAt(&slots_[1], 88, &slots_[1]);
  vsNativeMethod_getStaticObjectFieldAt(&slots_[1], 88, &slots_[3]);
  EXPECT_EQ(slots_[3], slots_[1]);
}

TEST_F(NativeAccessorsTest, ArrayElementsRegionsAndCreation) {
  const int32_t kInts[] = {1, -2, 3};
  // The three ints are copied from native memory into a new int array.
  slots_[1] = vsNativeMethod_newIntArray(kInts, 3);
  ASSERT_NE(slots_[1], 0u);
  EXPECT_EQ(vsNativeMethod_getIntArrayLength(slots_[1]), 3);
  EXPECT_EQ(vsNativeMethod_getIntArrayElement(slots_[1], 1), -2);
  vsNativeMethod_setIntArrayElement(slots_[1], 2, 30);
  EXPECT_EQ(vsNativeMethod_getIntArrayData(slots_[1])[2], 30);
  vsNativeMethod_setIntArrayElementAt(&slots_[1], 0, 10);
  EXPECT_EQ(vsNativeMethod_getIntArrayElementAt(&slots_[1], 0), 10);
  vsNativeMethod_setWordArrayElement(slots_[1], 1, 20);
  EXPECT_EQ(vsNativeMethod_getWordArrayElement(slots_[1], 1), 20u);
  // A float element has the same four-byte width as an int, so its bits go into the int array
  // unchanged.
  vsNativeMethod_setFloatArrayElementAt(&slots_[1], 1, 0x3F800000);
  EXPECT_EQ(vsNativeMethod_getFloatArrayElementAt(&slots_[1], 1), 0x3F800000u);
  // Regions move overlapping bytes safely.
  int32_t out[3] = {};
  // Offsets and lengths are in bytes. Before the copy the array is {10, 0x3F800000, 30}. Copying
  // bytes 0..7 into bytes 4..11 must give {10, 10, 0x3F800000}, the result of a copy that reads
  // its source before overwriting it.
  vsNativeMethod_setArrayRegion(&slots_[1], 4, 8, vsNativeMethod_getArrayElementAddress(&slots_[1], 0));
  vsNativeMethod_getArrayRegion(&slots_[1], 0, 12, out);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 10);
  EXPECT_EQ(out[2], 0x3F800000);

  slots_[1] = vsJavaHeap_newByteArray(2);
  ASSERT_NE(slots_[1], 0u);
  // Only the low byte of 0x1FF is stored. It reads back as -1 through the byte getter and as 0xFF
  // through the boolean At getter, while the boolean getter without At reads it signed.
  vsNativeMethod_setByteArrayElement(slots_[1], 0, 0x1FF);
  EXPECT_EQ(vsNativeMethod_getByteArrayElement(slots_[1], 0), -1);
  EXPECT_EQ(vsNativeMethod_getBooleanArrayElementAt(&slots_[1], 0), 0xFFu);
  EXPECT_EQ(vsNativeMethod_getBooleanArrayElement(slots_[1], 0), -1) << "signed, as the table says";
  vsNativeMethod_setBooleanArrayElementAt(&slots_[1], 1, 1);
  EXPECT_EQ(vsNativeMethod_getByteArrayData(slots_[1])[1], 1);
  vsNativeMethod_setByteArrayElementAt(&slots_[1], 1, -3);
  EXPECT_EQ(vsNativeMethod_getByteArrayElementAt(&slots_[1], 1), -3);
  EXPECT_EQ(vsNativeMethod_getByteArrayLength(slots_[1]), 2);

  slots_[1] = vsJavaHeap_newCharArray(1);
  // 0x18001 is truncated to 0x8001. The same element reads as 0x8001 through the char getter and
  // as -32767 through the short getter.
  vsNativeMethod_setCharArrayElementAt(&slots_[1], 0, 0x18001);
  EXPECT_EQ(vsNativeMethod_getCharArrayElementAt(&slots_[1], 0), 0x8001u);
  EXPECT_EQ(vsNativeMethod_getShortArrayElementAt(&slots_[1], 0), -32767);
  EXPECT_EQ(vsNativeMethod_getShortArrayElement(slots_[1], 0), -32767);
  vsNativeMethod_setShortArrayElement(slots_[1], 0, 5);
  // The data pointer reads the stored 5 directly, and the At setter then writes 5 + 1.
  vsNativeMethod_setShortArrayElementAt(&slots_[1], 0, vsNativeMethod_getShortArrayData(slots_[1])[0] + 1);
  EXPECT_EQ(vsNativeMethod_getShortArrayElementAt(&slots_[1], 0), 6);

  slots_[1] = vsJavaHeap_newLongArray(2);
  // Element 1 takes low and high words. Element 0 stays zero until the double store below.
  vsNativeMethod_setLongArrayElementAt(&slots_[1], 1, 0x89ABCDEF, 0x01234567);
  EXPECT_EQ(vsNativeMethod_getLongArrayElementAt(&slots_[1], 1), 0x0123456789ABCDEF);
  EXPECT_EQ(vsNativeMethod_getLongArrayElementAt(&slots_[1], 0), 0);
  vsNativeMethod_setDoubleArrayElementAt(&slots_[1], 0, 1, 2);
  EXPECT_EQ(vsNativeMethod_getDoubleArrayElementAt(&slots_[1], 0), 0x0000000200000001);

  slots_[1] = vsJavaHeap_newFloatArray(1);
  vsNativeMethod_setFloatArrayElement(slots_[1], 0, 0x40000000);
  EXPECT_EQ(vsNativeMethod_getFloatArrayElement(slots_[1], 0), 0x40000000u);
  EXPECT_EQ(vsNativeMethod_getFloatArrayData(slots_[1])[0], 0x40000000u);
  EXPECT_EQ(vsNativeMethod_getFloatArrayLength(slots_[1]), 1);

  vsClass_setInitialized(loaded("java/lang/String"));
  slots_[1] = vsNativeMethod_newObjectArray(mirror("java/lang/String"), 2);
  ASSERT_NE(slots_[1], 0u);
  // The class of the new array names String as its element class through elementOrLink.
  EXPECT_EQ(vsRef_as<ClassRecord>(vsObject_class(slots_[1])->elementOrLink), loaded("java/lang/String"));
  EXPECT_EQ(vsNativeMethod_getObjectArrayLength(slots_[1]), 2);
  slots_[2] = vsNativeMethod_createString(reinterpret_cast<const uint16_t*>(u"e"), 1);
  vsNativeMethod_setObjectArrayElement(slots_[1], 1, slots_[2]);
  EXPECT_EQ(vsNativeMethod_getObjectArrayElement(slots_[1], 1), slots_[2]);
  vsNativeMethod_setObjectArrayElementAt(&slots_[1], 0, &slots_[2]);
  vsNativeMethod_getObjectArrayElementAt(&slots_[1], 0, &slots_[3]);
  EXPECT_EQ(slots_[3], slots_[2]);
  // A negative length returns 0 and leaves NegativeArraySizeException pending.
  EXPECT_EQ(vsNativeMethod_newObjectArray(mirror("java/lang/String"), -1), 0u);
  EXPECT_EQ(takePending(), "java/lang/NegativeArraySizeException");

  // Two rows, each a separate int array of length 3. A negative count in either dimension fails as
  // the array creation above does.
  slots_[1] = vsNativeMethod_newIntMatrix(2, 3);
  ASSERT_NE(slots_[1], 0u);
  ASSERT_EQ(vsNativeMethod_getObjectArrayLength(slots_[1]), 2);
  EXPECT_EQ(vsNativeMethod_getIntArrayLength(vsNativeMethod_getObjectArrayElement(slots_[1], 1)), 3);
  EXPECT_NE(vsNativeMethod_getObjectArrayElement(slots_[1], 0),
            vsNativeMethod_getObjectArrayElement(slots_[1], 1));
  EXPECT_EQ(vsNativeMethod_newIntMatrix(-1, 2), 0u);
  EXPECT_EQ(takePending(), "java/lang/NegativeArraySizeException");
  EXPECT_EQ(vsNativeMethod_newIntMatrix(2, -1), 0u);
  EXPECT_EQ(takePending(), "java/lang/NegativeArraySizeException");

  slots_[1] = instance("nat/Accessed");
  EXPECT_EQ(vsObject_class(slots_[1]), loaded("nat/Accessed"));
}

TEST_F(NativeAccessorsTest, StringReadersReadStringsAndNativeCopiesAlike) {
  slots_[1] = vsNativeMethod_createString(reinterpret_cast<const uint16_t*>(u"xhello"), 6);
  // The new string shares the first string's char array, starting at offset 1 with a count of 5,
  // so it reads "hello".
  slots_[1] = vsJavaHeap_newString(&vsRef_as<StringObject>(slots_[1])->value, 1, 5);
  ASSERT_NE(slots_[1], 0u);
  // The copy has offset 0. Its value data starts at 'h', while the shared array has 'h' at index
  // 1. Every reader must give the same count and characters for both strings.
  const VmRef copy = vsNativeMethod_copyStringToNative(slots_[1]);
  ASSERT_NE(copy, 0u);
  for (const VmRef s : {slots_[1], copy}) {
    const bool isCopy = s == copy;
    EXPECT_EQ(vsNativeMethod_getStringCount(s), 5) << "copy " << isCopy;
    EXPECT_EQ(vsNativeMethod_getStringOffset(s), isCopy ? 0 : 1) << "copy " << isCopy;
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(vsNativeMethod_getStringChars(s)), 5),
              u"hello")
        << "copy " << isCopy;
    EXPECT_EQ(vsNativeMethod_getStringValueData(s)[isCopy ? 0 : 1], 'h') << "copy " << isCopy;
  }
  // The copy is not held in a frame slot and is released here.
  vsNativeMethod_freeNativeString(copy);
}

TEST_F(NativeAccessorsTest, LocalFrameSlotsAreRootsUntilTheFramePops) {
  NativeFrame outer, inner;
  VmRef outerSlots[1], innerSlots[2];
  // Pushing links each frame to the previous innermost frame through prev and makes it the head of
  // vsNativeMethod_localFrames.
  vsNativeMethod_pushLocalFrame(1, &outer, outerSlots);
  vsNativeMethod_pushLocalFrame(2, &inner, innerSlots);
  EXPECT_EQ(inner.prev, vsWord_fromPointer(&outer));
  EXPECT_EQ(innerSlots[1], 0u) << "slots start zeroed";
  outerSlots[0] = vsJavaHeap_newIntArray(4);
  innerSlots[1] = vsJavaHeap_newIntArray(4);
  // Weak global references observe survival without keeping the object alive. A weak ref that
  // reads 0 after a full collection means the array was collected.
  const int32_t outerWeak = vsGlobalRef_new(&outerSlots[0], kGlobalRefWeak);
  const int32_t innerWeak = vsGlobalRef_new(&innerSlots[1], kGlobalRefWeak);
  vsGC_fullCollection();
  EXPECT_EQ(vsGlobalRef_get(innerWeak), innerSlots[1]) << "held by the inner frame";
  // After the pop, the inner array is reachable only through innerSlots, which the collector no
  // longer scans.
  vsNativeMethod_popLocalFrame(&inner);
  EXPECT_EQ(vsNativeMethod_localFrames, vsWord_fromPointer(&outer));
  vsGC_fullCollection();
  EXPECT_EQ(vsGlobalRef_get(innerWeak), 0u) << "the popped frame holds nothing";
  EXPECT_EQ(vsGlobalRef_get(outerWeak), outerSlots[0]) << "held by the outer frame";
  // The outer frame is popped before the test returns, so gFrame is innermost again for TearDown's
  // check.
  vsNativeMethod_popLocalFrame(&outer);
  vsGlobalRef_delete(innerWeak);
  vsGlobalRef_delete(outerWeak);
}

TEST_F(NativeAccessorsTest, NewObjectByNameReportsTheExceptionItCleared) {
  // Returns 0 on success and puts the new object in the out slot.
  EXPECT_EQ(vsNativeMethod_newObjectByName("nat/Accessed", &slots_[1]), 0);
  ASSERT_NE(slots_[1], 0u);
  EXPECT_EQ(vsObject_class(slots_[1]), loaded("nat/Accessed"));
  // On failure the result is nonzero, the out slot is set to 0 and the exception is cleared rather
  // than left pending.
  EXPECT_NE(vsNativeMethod_newObjectByName("nat/NoSuchClass", &slots_[1]), 0);
  EXPECT_EQ(slots_[1], 0u);
  EXPECT_EQ(takePending(), "") << "cleared";
  slots_[2] = mirror("layout/Fields");
  // Takes the class as a mirror held in a slot, and reports 0 on success.
  EXPECT_EQ(vsNativeMethod_newObjectOfClass(&slots_[2], &slots_[1]), 0);
  EXPECT_EQ(vsObject_class(slots_[1]), loaded("layout/Fields"));
}

TEST_F(NativeAccessorsTest, CurrentClassWhileAFinalizerRunsIsTheClassOfItsObject) {
  slots_[1] = instance("nat/Accessed");
  // While the running flag is set, the current class is taken from the object at the native
  // parameter pointer: the class of the finalized object, here nat/Accessed. Both the flag and the
  // pointer are reset before the check.
  vsVmGlobals.nativeParameterPointer = vsWord_fromPointer(&slots_[1]);
  vsFinalizer_lists.running = 1;
  vsNativeMethod_getCurrentClass(&slots_[2]);
  vsFinalizer_lists.running = 0;
  vsVmGlobals.nativeParameterPointer = 0;
  EXPECT_EQ(slots_[2], mirror("nat/Accessed"));
}

TEST_F(NativeAccessorsTest, DoublesMoveAsLongs) {
  const VmWord words[2] = {0x89ABCDEF, 0x01234567};  // low word first
  // popDouble reads two words at the pop pointer, the low word first.
  vsNative_popPointer = vsWord_fromPointer(&words[0]);
  EXPECT_EQ(vsNativeMethod_popDouble(), 0x0123456789ABCDEF);
  // Arguments are given low word first. They land in the current thread's result words as low 1
  // and high 2.
  vsNativeMethod_setReturnDouble(1, 2);
  const ThreadRecord* thread = vsRef_as<ThreadRecord>(vsVmGlobals.currentThread);
  EXPECT_EQ(thread->resultLow, 1u);
  EXPECT_EQ(thread->resultHigh, 2u);
}

}  // namespace

}  // namespace native_accessors_test
