// Relocation streams, hostile and written. An input's first byte chooses:
//
//   even: the rest is the contents of a code object (at most 4096 bytes),
//         read as a stream: the walk, the end offset and the bytecode-index
//         search must end and read only inside the block; the reference
//         walk runs when every kind-1 word lies in the code part.
//   odd:  the rest is a writer script of 4-byte steps {kind, delta low,
//         delta high, bci or text length} into a buffer of (byte >> 1) * 16
//         bytes. Whatever fits comes back unchanged from the reader; a
//         buffer too small writes nothing outside its block.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/core/heap_boot.h"
#include "tests/support/fuzz_main.h"
#include "vm/compiler/arm_assembler.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/model/handles.h"

namespace {

constexpr uint32_t kMaxContents = 4096;
constexpr uint32_t kGuardWords = 8;
constexpr int32_t kGuard = 0x5A5A5A5A;

struct Entry {
  uint32_t kind;
  int32_t pc;
  uint32_t bci;
  std::string text;
};

void check(bool ok) {
  if (!ok) std::abort();
}

void visitInside(VmWord* slot, void* context) {
  const VmRef block = *static_cast<const VmRef*>(context);
  const VmWord at = vsWord_fromPointer(slot);
  check(at >= block + kCompiledCodeHeadBytes &&
        at + 4 <= block + kCompiledCodeHeadBytes + vsCompiledCode_contents(block));
}

void readRaw(const VmRef* code) {
  JitRelocReader r;
  bool referencesInCode = true;
  uint32_t entries = 0;
  for (jitReloc_init(&r, code); !jitReloc_atEnd(&r); jitReloc_next(&r)) {
    check(++entries <= kMaxContents);
    if (jitReloc_kind(&r) == kJitRelocReference &&
        (r.pc % 4 != 0 || static_cast<int32_t>(kCompiledCodeHeadBytes) + r.pc + 4 > r.readPos))
      referencesInCode = false;
    if (jitReloc_kind(&r) == kJitRelocBci) (void)jitReloc_bciAt(&r);
  }
  const int32_t end = jitReloc_streamEnd(*code);
  check(end == -1 || (end >= 0 && static_cast<uint32_t>(end) + 2 <= vsCompiledCode_contents(*code)));
  (void)jitReloc_findBci(*code, 7);
  if (referencesInCode) jitReloc_forEachReference(*code, visitInside, const_cast<VmRef*>(code));
}

void runScript(const uint8_t* data, size_t size, uint32_t n) {
  VmHandle code;
  vsHandle_push(&code, vsJavaHeap_newCompiledCode(n));
  VmHandle guard;
  vsHandle_push(&guard, vsJavaHeap_newIntArray(kGuardWords));
  check(code.object != 0 && guard.object != 0);
  for (uint32_t i = 0; i < kGuardWords; ++i) vsRef_as<IntArray>(guard.object)->elements[i] = kGuard;
  ArmAssembler a;
  armAsm_init(&a, &code.object, n);
  std::vector<Entry> written;
  int32_t pc = 0;
  for (size_t i = 0; i + 4 <= size; i += 4) {
    const uint32_t kind = data[i] % 3 == 0   ? kJitRelocReference
                          : data[i] % 3 == 1 ? kJitRelocBci
                                             : kJitRelocComment;
    pc += data[i + 1] | (data[i + 2] & 0x3F) << 8;
    Entry e{kind, pc, 0, {}};
    if (kind == kJitRelocBci) {
      e.bci = static_cast<uint32_t>(data[i + 3]) * 257;
      jitReloc_writeBci(&a.reloc, pc, e.bci);
    } else if (kind == kJitRelocComment) {
      const size_t length = std::min<size_t>(data[i + 3] % 8, size - i - 4);
      e.text.assign(reinterpret_cast<const char*>(data + i + 4), length);
      jitReloc_writeComment(&a.reloc, e.text.data(), static_cast<uint32_t>(length), pc);
      i += length;
      if (length == 0) e.kind = 0;  // an empty comment reads as a bridge
    } else {
      jitReloc_write(&a.reloc, kind, pc);
    }
    if (e.kind != 0) written.push_back(e);
  }
  jitReloc_writeEnd(&a.reloc);
  for (uint32_t i = 0; i < kGuardWords; ++i) check(vsRef_as<IntArray>(guard.object)->elements[i] == kGuard);
  if (armAsm_freeSpace(&a) >= 10) {
    // Everything fitted: the reader gives the script back.
    JitRelocReader r;
    size_t k = 0;
    for (jitReloc_init(&r, &code.object); !jitReloc_atEnd(&r); jitReloc_next(&r)) {
      const uint8_t* base = vsRef_as<uint8_t>(code.object);
      if (jitReloc_kind(&r) == kJitRelocComment && (base[r.readPos - 2] | base[r.readPos - 1] << 8) == 0)
        continue;
      check(k < written.size() && written[k].kind == jitReloc_kind(&r) && written[k].pc == r.pc);
      if (written[k].kind == kJitRelocBci) check(jitReloc_bciAt(&r) == written[k].bci);
      ++k;
    }
    check(k == written.size());
  }
  armAsm_fin(&a);
  vsHandle_close(&code);
}

void body(const uint8_t* data, size_t size) {
  static bool booted = vsTestHeap_boot(kTestHeapBytes, kTestHeapBytes);
  check(booted);
  if (size == 0) return;
  const VmWord top = vsTestHeap_top();
  if ((data[0] & 1) == 0) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(size - 1, kMaxContents));
    VmHandle code;
    vsHandle_push(&code, vsJavaHeap_newCompiledCode(n));
    check(code.object != 0);
    std::memcpy(vsRef_as<uint8_t>(code.object + kCompiledCodeHeadBytes), data + 1, n);
    readRaw(&code.object);
    vsHandle_close(&code);
  } else {
    runScript(data + 1, std::min<size_t>(size - 1, kMaxContents), static_cast<uint32_t>(data[0] >> 1) * 16);
  }
  vsTestHeap_dropAbove(top);
}

}  // namespace

VS_FUZZ_TARGET(body)
