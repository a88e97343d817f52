// Console and print glue (see console.h).
#include "vm/services/lifecycle/console.h"

#include <cstring>

#include "ce/substrate/vm_sections.h"
#include "port/device.h"
#include "vm/services/memory/trace_log.h"

namespace {

struct ConsoleState {
  int32_t consoleOutput;
  uint8_t printingStackTrace;
};

// Console output starts every run on.
VS_VMDATA(ConsoleState) gConsole = {1, 0};

}  // namespace

// The text must be NUL-terminated; during a stack trace it goes through vsSys_consoleWrite, so it
// is dropped while console output is off.
void vsSys_printString(const char* text) {
  if (gConsole.printingStackTrace != 0)
    vsSys_consoleWrite(text, static_cast<int32_t>(std::strlen(text)));
  else
    vsTraceLog_putString(text);
}

// An n of 0 or less writes nothing; the bytes go to the host one at a time.
void vsSys_consoleWrite(const char* bytes, int32_t n) {
  if (gConsole.consoleOutput == 0)
    return;
  for (int32_t i = 0; i < n; ++i)
    JkDebugPutChar(static_cast<uint8_t>(bytes[i]));
}

void vsSys_consoleFlush() { JkDebugFlush(); }

void vsSys_setConsoleOutput(int32_t on) { gConsole.consoleOutput = on; }

// Any nonzero value is stored as 1, while consoleOutput keeps the value as given and is only
// tested against 0.
void vsSys_setPrintingStackTrace(int32_t on) { gConsole.printingStackTrace = on != 0 ? 1 : 0; }
