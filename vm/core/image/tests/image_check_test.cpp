// The image checker names each kind of damage of a loaded image, and the
// dump prints the image's classes and methods.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/core/heap_fixture.h"
#include "tests/support/capture_stream.h"
#include "vm/core/image/image_bounds.h"
#include "vm/core/image/image_checker.h"
#include "vm/core/image/image_dump.h"
#include "vm/core/image/image_loader.h"
#include "vm/core/image/image_walk.h"
#include "vm/core/image/tests/synthetic_image.h"
#include "vm/core/interp/method_entries.h"
#include "vm/core/model/bytecodes.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/symbols.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/vm_flags.h"

namespace {

// Each test reloads a freshly built image over the heap as HeapTest leaves it, damages it if it
// needs to, and reads the checker's report from out_. TearDown unloads the image and restores the
// VM flags that tests change.
class ImageCheckTest : public HeapTest {
 public:
  void SetUp() override {
    HeapTest::SetUp();
    // This is the allocation top after the base set-up, so loadFresh can drop everything a
    // previous load or damage case allocated and copy the heap part to the same place again.
    bootTop_ = vsVmGlobals.allocationTop;
    savedFlags_ = vsVmFlags();
  }
  void TearDown() override {
    vsImage_unload();
    vsVmFlags() = savedFlags_;
    HeapTest::TearDown();
  }
  void loadFresh() {
    // Unloading and rebuilding together undo the previous case's damage, both in the image data
    // and in the VM's copies and roots.
    vsImage_unload();
    vsTestHeap_dropAbove(bootTop_);
    image_ = vsTestImage_build();
    ASSERT_EQ(vsImage_load(image_.descriptor), kImageLoaded);
    // The entries as the VM start leaves them.
    jitEntry_setRomEntries(vsWord_toPointer<VmWord>(vsImage_state.entryTable), vsImage_state.entrySize / 4);
  }
  const ImageDescriptor& d() const { return *image_.descriptor; }
  // This maps an address in the image's heap part to its loaded copy through the heapCopy word the
  // loader keeps. For example, heapPart + 40 becomes heapCopy + 40.
  VmWord copied(VmWord imageAddress) const { return imageAddress - d().heapPart + vsImage_state.heapCopy; }
  ImageCheckCounts check() {
    // Clearing first leaves only this check's report in the captured text.
    out_.text().clear();
    return vsImage_check(image_.descriptor, &out_);
  }

  SyntheticImage image_{};
  VmWord bootTop_ = 0;
  VmFlagValues savedFlags_{};
  CaptureStream out_;
};

// Clean as every start leaves it: interpreted entries, counting stubs, the
// compile-on-call stub.
TEST_F(ImageCheckTest, CleanImageIsOk) {
  struct Start {
    const char* what;
    int32_t useCompiler;
    int32_t mixedMode;
  };
  // The flags are set before loadFresh, so both the load and the entry set-up that follows it run
  // under each start's settings.
  const Start starts[] = {{"interpreted", 0, 1}, {"counting", 1, 1}, {"compiled at the first call", 1, 0}};
  for (const Start& start : starts) {
    SCOPED_TRACE(start.what);
    vsVmFlags().UseCompiler = start.useCompiler;
    vsVmFlags().MixedMode = start.mixedMode;
    loadFresh();
    const ImageCheckCounts counts = check();
    EXPECT_EQ(counts.faults, 0u) << out_.text();
    EXPECT_EQ(counts.objects, image_.objectCount);
    EXPECT_EQ(out_.text(), "image ok: " + std::to_string(image_.objectCount) + " objects, " +
                               std::to_string(counts.references) + " references\n");
    EXPECT_GT(counts.references, image_.objectCount);
  }
}

TEST_F(ImageCheckTest, NamesEachFault) {
  struct Case {
    const char* what;
    std::function<void(ImageCheckTest&)> damage;
    const char* expected;
  };
  // Each case damages one thing in a freshly loaded image. Its expected text only has to appear
  // somewhere in the report, and the report must not also say "image ok".
  const Case cases[] = {
      {"heap field into the image's heap part",
       [](ImageCheckTest& t) { vsWord_toPointer<ObjectArray>(t.copied(t.image_.pairArray))->elements[0] = t.image_.otherArray; },
       "image fault: heap part: word at "},
      {"heap field inside an object",
       [](ImageCheckTest& t) {
         // Four bytes past the copied array's first word is a heap address that is not the start
         // of an object.
         vsWord_toPointer<ObjectArray>(t.copied(t.image_.pairArray))->elements[0] = t.copied(t.image_.otherArray) + 4;
       },
       "points inside a heap object"},
      {"writable String's value",
       [](ImageCheckTest& t) {
         // String 1 lies one 16-byte instance past the block's end. Moving its value by 4 makes it
         // differ from the string-table pair it was built from.
         vsWord_toPointer<StringObject>(t.d().writableArea + t.d().blockSize + kStringInstanceBytes)->value += 4;
       },
       "image fault: string table: string 1 differs from its pair"},
      {"class-table slot",
       [](ImageCheckTest&) {
         ObjectArray* table = vsRoot_as<ObjectArray>(kRootClassTable);
         // Slot 2 now holds the class stored in slot 3, so slot 2 holds a class whose id is 3.
         table->elements[2] = table->elements[3];
       },
       "image fault: class table: slot 2 holds class id 3"},
      {"size word",
       [](ImageCheckTest& t) { vsWord_toPointer<VmWord>(t.d().writableBlock + t.d().blockSize)[2] += 4; },
       "image fault: size words: the heap size disagrees with the descriptor"},
      {"read-only word into the heap",
       [](ImageCheckTest&) {
         // A virtual-table entry of java.lang.Object's class info.
         ClassInfo* info = vsRoot_as<ClassRecord>(kRootObject)->classInfo.get();
         info->vtable[0] = vsRoot(kRootObject);
       },
       "image fault: read-only part: word at "},
      {"read-only word into the image's heap part",
       [](ImageCheckTest& t) {
         const ConstantPool* pool = vsWord_toPointer<ConstantPool>(t.d().mergedPool);
         // The second-to-last pool entry gets an address in the image's own heap part rather than
         // in its copy.
         vsWord_toPointer<ConstantPool>(t.d().mergedPool)->entries[pool->count - 2] = t.image_.pairArray;
       },
       "points into the image's heap part"},
      {"slow opcode in image code",
       [](ImageCheckTest& t) { vsWord_toPointer<MethodRecord>(t.image_.toStringMethod)->code[0] = kOpLdc; },
       "slow opcode 18 left at 0"},
      {"branch without a stack map",
       [](ImageCheckTest& t) {
         uint8_t* code = vsWord_toPointer<MethodRecord>(t.image_.toStringMethod)->code;
         // A goto with offset 0 is a branch to itself, and this method has no stack map.
         code[0] = kOpGoto, code[1] = 0, code[2] = 0;
       },
       "branches or handlers without a stack map"},
      {"pool operand of the wrong tag",
       [](ImageCheckTest& t) { vsWord_toPointer<MethodRecord>(t.image_.toStringMethod)->code[1] = 1; },
       "pool entry 1 has tag 1 for opcode 203"},
      {"symbol left out of its bucket",
       [](ImageCheckTest& t) {
         // The last symbol of the runs drops out of them.
         RomSymbolTable* hash = vsWord_toPointer<RomSymbolTable>(t.d().symbolHash);
         // This finds the last bucket that is not empty. For example, with bucketCount 4 and
         // starts {0,8,12,12,12}, the loop stops at b = 2. The next loop lowers starts[2..4] to 8,
         // so bucket 1's run [8,12) shrinks to nothing and its symbol drops out.
         uint32_t b = hash->bucketCount;
         while (hash->starts[b - 1] == hash->starts[b]) --b;
         for (; b <= hash->bucketCount; ++b) hash->starts[b] -= 4;
       },
       "image fault: symbol hash: its runs hold "},
      {"entry word",
       // (The start left a never-compile entry there: 4 bytes on is its body entry.)
       [](ImageCheckTest& t) { vsWord_toPointer<VmWord>(t.d().entryTable)[1] += 2; },
       "image fault: entry table: word 1"},
      {"root",
       [](ImageCheckTest&) { vsRoot(kRootEmptyObjectArray) = vsRoot(kRootClassTable); },
       "image fault: roots: root 41 "},
      {"recorded largest frame",
       [](ImageCheckTest& t) { --t.image_.descriptor->largestFrame; },
       "image fault: largest frame: the descriptor records 1 slots, the image's methods 2"},
      {"entry slot the start left as the image gave it",
       [](ImageCheckTest& t) {
         VmWord* table = vsWord_toPointer<VmWord>(t.d().entryTable);
         // Slot 0 goes back to the image's own entry word, undoing what jitEntry_setRomEntries
         // wrote there.
         table[0] = vsWord_toPointer<const VmWord>(t.d().entryWords)[0];
       },
       "image fault: entry table: slot 0 holds "},
      {"method entry word outside the entry table",
       // (A word of the image's own copy of the table holds an entry too.)
       [](ImageCheckTest& t) {
         // The entry word now points at the image's copy of the entry words instead of a slot of
         // the entry table.
         vsWord_toPointer<MethodRecord>(t.image_.toStringMethod)->entryWord.raw = t.d().entryWords;
       },
       "'s entry word "},
      {"relocation bit of a word the walk does not visit",
       // The pair array's length.
       [](ImageCheckTest& t) {
         // Bit k stands for the k-th word from the heap part's start, in word k / 32 at bit k %
         // 32. If the pair array were at heapPart + 40, its length word would give k = 11, which
         // is word 0, bit 11.
         const uint32_t k = (t.image_.pairArray + 4 - t.d().heapPart) / 4;
         vsWord_toPointer<VmWord>(t.d().relocationBits)[k / 32] |= uint32_t{1} << (k % 32);
       },
       "image fault: relocation bits: the walks differ at 1 words, the first (heap part + "},
      {"relocation bit left out",
       // The block's last word, String.
       [](ImageCheckTest& t) {
         // The relocation bits cover the heap part and then the block, so the block's last word
         // has index (heapSize + blockSize) / 4 - 1.
         const uint32_t k = (t.d().heapSize + t.d().blockSize) / 4 - 1;
         vsWord_toPointer<VmWord>(t.d().relocationBits)[k / 32] &= ~(uint32_t{1} << (k % 32));
       },
       "image fault: relocation bits: the walks differ at 1 words, the first (writable block + "},
      {"two methods on one slot",
       [](ImageCheckTest& t) {
         MethodRecord* m = vsWord_toPointer<MethodRecord>(t.image_.toStringMethod);
         // This points the method at slot 1 if it holds slot 0, and at slot 0 otherwise, so it now
         // shares a slot with another method.
         m->entryWord.raw = t.d().entryTable + 4 * ((m->entryWord.raw - t.d().entryTable) / 4 == 0 ? 1 : 0);
       },
       "is named by two methods"},
  };
  for (const Case& c : cases) {
    // Every case starts from its own fresh load, so faults from earlier cases cannot add to the
    // report.
    loadFresh();
    c.damage(*this);
    const ImageCheckCounts counts = check();
    EXPECT_GE(counts.faults, 1u) << c.what;
    EXPECT_NE(out_.text().find(c.expected), std::string::npos) << c.what << ":\n" << out_.text();
    EXPECT_EQ(out_.text().find("image ok"), std::string::npos) << c.what;
  }
}

TEST_F(ImageCheckTest, DumpsClassesAndMethods) {
  // Entries named by their kinds: the start without the compiler.
  vsVmFlags().UseCompiler = 0;
  loadFresh();
  out_.text().clear();
  vsImage_dump(image_.descriptor, &out_);
  const std::string& text = out_.text();
  const MethodRecord* toString = vsWord_toPointer<MethodRecord>(image_.toStringMethod);
  char operand[8];
  // The dump prints each operand byte after the opcode as two hex digits, as in "203:" followed by
  // the operand.
  snprintf(operand, sizeof operand, "%02x", toString->code[1]);
  const std::string expected[] = {
      "romizer version 1\n",
      "classes " + std::to_string(image_.classCount) + ", methods 5, strings 3, symbols " +
          std::to_string(image_.symbolCount) + ", read-only " + std::to_string(d().readOnlySize) + ", heap part " +
          std::to_string(d().heapSize) + ", writable " + std::to_string(d().writableSize) + ", entries 5\n",
      "class 0 java/lang/Object super - size 4 mirror 14 flags 00000001\n"
      "  method <init>()V flags 5201 entry vsInterpreter_entryNoExtraLocals code 177\n"
      "  method toString()Ljava/lang/String; flags 5201 entry vsInterpreter_entryNoExtraLocals code 203:" +
          std::string(operand) + " 176\n",
      "class 1 [Z super java/lang/Object size kind -2 mirror 00 flags 04000411\n",
      "class 10 java/lang/String super java/lang/Object size 16 mirror 10 flags 00000001\n",
      "class 16 com/sun/cldc/i18n/Helper super java/lang/Object size 4 mirror 00 flags 00000001\n",
      "class 18 [Ljava/lang/String; super java/lang/Object size kind -1 mirror 00 flags 04000411\n",
      "class 19 Main super java/lang/Object size 4 mirror 00 flags 00000001\n"
      "  method main([Ljava/lang/String;)V flags 5209 entry vsInterpreter_entryNoExtraLocals code 177\n",
  };
  for (const std::string& line : expected) EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
  // The first and last matches are at the same place, and the line above requires a match, so
  // class 10 is dumped exactly once.
  EXPECT_EQ(text.find("class 10 "), text.rfind("class 10 "));
}

}  // namespace
