// The relocation writer (see jit_reloc_writer.h).
#include "vm/compiler/jit_reloc_writer.h"

#include "ce/substrate/fatal.h"
#include "vm/compiler/arm_assembler.h"
#include "vm/core/memory/compiled_code.h"

namespace {

constexpr int32_t kUnitFreeSpace = 10;  // bytes the assembler keeps free of units

}  // namespace

void jitReloc_initWriter(JitRelocWriter* writer, ArmAssembler* assembler, uint32_t n) {
  writer->assembler = assembler;
  // The first unit goes two bytes below the block's end, at the head's bytes plus n; with the
  // 20-byte head and n 8192 it sits at bytes 8210 and 8211, and each later unit sits two bytes
  // lower.
  writer->writePos = static_cast<int32_t>(kCompiledCodeHeadBytes + n) - 2;
  writer->lastPc = 0;
}

void jitReloc_writeUnit(JitRelocWriter* writer, uint32_t value) {
  // With fewer than 10 bytes free the unit is not stored, so the stream never runs into the code;
  // writePos still moves down, so the shortfall stays visible as negative free space.
  if (armAsm_freeSpace(writer->assembler) >= kUnitFreeSpace) {
    uint8_t* unit = vsRef_as<uint8_t>(*writer->assembler->code) + writer->writePos;
    // Units are stored low byte first.
    unit[0] = static_cast<uint8_t>(value);
    unit[1] = static_cast<uint8_t>(value >> 8);
  }
  writer->writePos -= 2;
}

uint32_t jitReloc_bridgeTo(JitRelocWriter* writer, int32_t pc) {
  // A gap larger than the delta field is crossed in empty comments, each a comment unit and a
  // length unit of 0; with a maximum delta of 4095, pc 9000 after lastPc 0 writes two of them and
  // answers 810.
  while (pc - writer->lastPc > kJitRelocMaxDelta) {
    writer->lastPc += kJitRelocMaxDelta;
    jitReloc_writeUnit(writer, kJitRelocComment << kJitRelocKindShift | kJitRelocMaxDelta);
    jitReloc_writeUnit(writer, 0);
  }
  VS_ASSERT(pc >= writer->lastPc, "relocation entries in pc order");
  const uint32_t delta = static_cast<uint32_t>(pc - writer->lastPc);
  writer->lastPc = pc;
  return delta;
}

void jitReloc_write(JitRelocWriter* writer, uint32_t kind, int32_t pc) {
  jitReloc_writeUnit(writer, kind << kJitRelocKindShift | jitReloc_bridgeTo(writer, pc));
}

void jitReloc_writeBci(JitRelocWriter* writer, int32_t pc, uint32_t bci) {
  jitReloc_write(writer, kJitRelocBci, pc);
  // Only the low 16 bits of the bci are kept.
  jitReloc_writeUnit(writer, bci & 0xFFFF);
}

void jitReloc_writeComment(JitRelocWriter* writer, const char* text, uint32_t n, int32_t pc) {
  jitReloc_write(writer, kJitRelocComment, pc);
  jitReloc_writeUnit(writer, n);
  // Each character is sign-extended, so a byte of 0x80 or above becomes a unit of 0xFF80 or above.
  for (uint32_t i = 0; i < n; ++i)
    jitReloc_writeUnit(writer, static_cast<uint16_t>(static_cast<int8_t>(text[i])));
}

void jitReloc_writeEnd(JitRelocWriter* writer) { jitReloc_writeUnit(writer, kJitRelocEnd); }
