// Trace front end (see trace.h).
#include "storage/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "storage/trace_sink.h"

namespace {

// Names longer than 259 bytes are cut, because lCopy's snprintf always keeps the last byte for the
// terminating NUL.
constexpr size_t kNameBytes = 260;
constexpr size_t kMessageBytes = 1024;
// There is room for both names, the message and the format's fixed text: 2 * 260 + 1024 + 64 =
// 1608 bytes.
constexpr size_t kLineBytes = 2 * kNameBytes + kMessageBytes + 64;

// Null until trace_setLineWriter installs one. lWriteLine and trace_dumpText check it on every
// call, so a writer can be installed or removed between reports.
TraceLineWriter gWriter = nullptr;
// Chooses which of the two line formats trace_emit uses.
bool gDebugTag = false;
// Every level passes; nothing raises the threshold.
const int32_t gThreshold = -1;

// The pending location and message, all file-static, so reports from different threads would
// overwrite each other. trace_setLocation and trace_format fill them, and trace_emit reads them.
char gFile[kNameBytes];
char gFunction[kNameBytes];
int32_t gLine = 0;
char gMessage[kMessageBytes];

// A null source gives an empty string, so trace_emit never formats a null pointer with %s.
void lCopy(char* to, size_t capacity, const char* from) {
  std::snprintf(to, capacity, "%s", from != nullptr ? from : "");
}

// One line to the installed writer, else to the process's sink.
void lWriteLine(const char* text) {
  if (gWriter != nullptr)
    gWriter(text);
  else
    trace_sinkWrite(text);
}

void lWriteFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The finished line is built in a stack buffer of kLineBytes. vsnprintf cuts anything longer, and
// the cut text is still NUL-terminated.
void lWriteFormatted(const char* format, ...) {
  char text[kLineBytes];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  lWriteLine(text);
}

}  // namespace

void trace_setLineWriter(TraceLineWriter writer) { gWriter = writer; }

void trace_setDebugTag(bool on) { gDebugTag = on; }

// The file and function are ignored. With the threshold at -1, kTraceLevelError (3) and every
// other level from -1 up return true.
bool trace_isLevelOn(int32_t level, const char*, const char*) { return level >= gThreshold; }

// The loop keeps the position after the last separator of either kind, so "src\\storage/io.cpp"
// gives "io.cpp". A null file leaves base null, and lCopy stores "".
void trace_setLocation(const char* file, const char* function, int32_t line) {
  const char* base = file;
  if (file != nullptr)
    for (const char* p = file; *p != '\0'; ++p)
      if (*p == '\\' || *p == '/')
        base = p + 1;
  lCopy(gFile, sizeof gFile, base);
  lCopy(gFunction, sizeof gFunction, function);
  gLine = line;
}

// Only the message changes; nothing is written until trace_emit.
void trace_format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(gMessage, sizeof gMessage, format, args);
  va_end(args);
}

// The line uses whatever location was set last, even when it was set for an earlier report.
void trace_emit() {
  if (gDebugTag)
    lWriteFormatted("<DEBUG>%s(%d)(%s): %s</DEBUG>\n", gFile, gLine, gFunction, gMessage);
  else
    lWriteFormatted("%s(%d)(%s): %s\n", gFile, gLine, gFunction, gMessage);
}

// The same as trace_format followed by trace_emit. The pending location must already be set.
void trace_formatAndEmit(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(gMessage, sizeof gMessage, format, args);
  va_end(args);
  trace_emit();
}

// vsnprintf is limited to kMessageBytes, so it writes at most 1023 characters and a NUL. That
// leaves the last byte of the 1025-byte buffer for the "\n" that strcat appends.
void trace_printf(const char* format, ...) {
  char text[kMessageBytes + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, kMessageBytes, format, args);
  va_end(args);
  std::strcat(text, "\n");
  lWriteLine(text);
}

// A null text writes only a line end.
void trace_write(const char* text) { lWriteFormatted("%s\n", text != nullptr ? text : ""); }

// The size is printed as given and is never checked against the text. Without a writer, the sink
// frames the text at any length. With a writer, the frame goes through lWriteFormatted and is cut
// at kLineBytes.
void trace_dumpText(const char* text, int32_t size) {
  const char* body = text != nullptr ? text : "";
  if (gWriter == nullptr) {
    trace_sinkDumpText(body, size);
    return;
  }
  lWriteFormatted(
      "\n*** DUMP TEXT , size = %d *** \n--------------------------------------------\n%s\n"
      "--------------------------------------------\n",
      size, body);
}
