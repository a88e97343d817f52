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
// for these types. No realtime MIDI device is offered.
void vsTestPortMedia_set(const std::vector<int32_t>& types,
                         const std::vector<const MediaPlayerFuncs*>& records);
// JkMediaTonePlayNote's answer (default 0).
void vsTestPortMedia_setPlayNoteResult(int32_t result);
// The calls since the last take, one line each: "play N D V", "stop",
// "released T E", "player released N".
std::vector<std::string> vsTestPortMedia_takeCalls();
void vsTestPortMedia_reset();
