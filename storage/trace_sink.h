// Where the trace front end's lines go when no line writer is installed: one
// implementation is linked per program.
//
// - trace_file_sink.cpp (x86-64): the process's trace file
//   (port/support/tracefile.h), the text converted from the ANSI code page to
//   UTF-16; nothing is written while the file is closed.
// - trace_port_sink.cpp (armel): the host's TracePrintfA (port/trace.h).
#pragma once

#include <cstdint>

// One line, its line end included.
void trace_sinkWrite(const char* text);
// The text framed by a header that names its size, whatever its length.
void trace_sinkDumpText(const char* text, int32_t size);
