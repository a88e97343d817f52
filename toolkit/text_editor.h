// The native text editor's side of the toolkit start: JgurInit runs after
// every module has started.
#pragma once

#include <cstdint>

// Writes the trace line "JgurInit"; 0.
int32_t JgurInit(int32_t count, const char* const* options);
