// The writer of a code object's relocation stream. It writes units
// downward from the top of the code buffer while the assembler writes code
// upward from offset 20, so both grow toward each other in one block:
//
//   20          pos ->                      <- writePos        20 + n
//   | code ...  |        free space         | ... units of the stream |
//
// A unit is stored only while the assembler has at least 10 bytes free;
// writePos moves down in every case, so a buffer that turned out too small
// shows as a negative free space and the compilation is retried larger.
#pragma once

#include <cstdint>

struct ArmAssembler;

struct JitRelocWriter {
  ArmAssembler* assembler;
  int32_t writePos;  // block offset of the next unit
  int32_t lastPc;    // pc of the last entry
};

// The writer of a buffer of n bytes.
void jitReloc_initWriter(JitRelocWriter* writer, ArmAssembler* assembler, uint32_t n);
void jitReloc_writeUnit(JitRelocWriter* writer, uint32_t value);
// Bridges a gap above 4095 bytes with empty comments; returns pc's delta.
uint32_t jitReloc_bridgeTo(JitRelocWriter* writer, int32_t pc);
void jitReloc_write(JitRelocWriter* writer, uint32_t kind, int32_t pc);
void jitReloc_writeBci(JitRelocWriter* writer, int32_t pc, uint32_t bci);
// A comment of n characters (each its signed byte value).
void jitReloc_writeComment(JitRelocWriter* writer, const char* text, uint32_t n, int32_t pc);
void jitReloc_writeEnd(JitRelocWriter* writer);
