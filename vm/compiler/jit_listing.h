// The listing of compiled code: a compiled method in the case form that
// tools/jit/asm_check.py reads (its words checked against the GNU
// assembler and disassembler), data words told apart and decoded:
//
//   case <class>.<name><descriptor> bci <entry bci>
//     text .inst 0xe54f5015                     an instruction
//     text .word 0x80002000 @ site bci 0 refs 0 a call-site record's word
//     text .word 0x00000000 @ method <name>     a literal, by what it names
//     words e54f5015 80002000 00000000 ...
//
// Literals that hold addresses of the program (code, data, the class
// image linked in) or of the heap print as 0
// (in the text and in the words alike), so that a listing reads the same
// in every tree and build.
#pragma once

#include "vm/core/model/object_layout.h"
#include "vm/core/startup/output_stream.h"

void jitListing_print(const VsOutputStream* out, const VmRef* method, const VmRef* code);
