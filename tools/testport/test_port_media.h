// The test port's media functions (test_port_media.cpp): the media types
// and player records a test sets (default: no types), and a record of the
// tone and release calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MediaPlayerFuncs;

// JkMediaGetTypeList answers types; JkMediaGetPlayerFuncs the record at the
// same index (null allowed), null for other types; JkMediaIsSupportedType 1
// for these types. No stream type, custom source or sink is offered.
void vsTestPortMedia_set(const std::vector<int32_t>& types,
                         const std::vector<const MediaPlayerFuncs*>& records);
// JkMediaIsRealtimeMidiSupported's answer (default 0), and the answers of
// the realtime stubs 1 to 6 (index 0 to 5; default 0), each call recorded
// as "midi K A" (stub K, its first argument).
void vsTestPortMedia_setRealtime(int32_t supported, const std::vector<int32_t>& stubResults);
// JkMediaTonePlayNote's answer (default 0).
void vsTestPortMedia_setPlayNoteResult(int32_t result);
// The calls since the last take, one line each: "play N D V", "stop",
// "released T E", "player released N", "midi K A".
std::vector<std::string> vsTestPortMedia_takeCalls();
void vsTestPortMedia_reset();
