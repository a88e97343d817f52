// The native text editor. Its start: JgurInit (see text_editor.h).
#include "toolkit/text_editor.h"

#include "vm/services/memory/trace_log.h"

int32_t JgurInit(int32_t, const char* const*) {
  vsTraceLog_trace("JgurInit\n");
  return 0;
}
