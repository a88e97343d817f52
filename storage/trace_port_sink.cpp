// The trace front end's sink on armel: the host's trace output.
#include "port/trace.h"
#include "storage/trace_sink.h"

void trace_sinkWrite(const char* text) { TracePrintfA("%s", text); }

void trace_sinkDumpText(const char* text, int32_t size) {
  TracePrintfA(
      "\n*** DUMP TEXT , size = %d *** \n--------------------------------------------\n%s\n"
      "--------------------------------------------\n",
      size, text);
}
