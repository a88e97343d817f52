// The trace front end's sink on x86-64: the process's trace file.
#include "port/support/strconv.h"
#include "port/support/tracefile.h"
#include "storage/trace_sink.h"

void trace_sinkWrite(const char* text) { TraceWriteW(StringToWString(text).c_str()); }

void trace_sinkDumpText(const char* text, int32_t size) {
  TracePrintfUnboundedW(
      u"\n*** DUMP TEXT , size = %d *** \n--------------------------------------------\n%S\n"
      u"--------------------------------------------\n",
      size, text);
}
