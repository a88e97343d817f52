// Media functions of the port: the media types the host offers and their
// player records, single tones, and the release hooks.
//
// Programs with players link the host's definitions; unit tests and the
// launchers without players link the test port's (tools/testport), whose
// answers a test sets.
#pragma once

#include <cstdint>

struct MediaPlayerFuncs;

// The media types offered, in the order the framework asks for their
// records; *count their number.
const int32_t* JkMediaGetTypeList(int32_t* count);
// The player record of a media type, or null.
const MediaPlayerFuncs* JkMediaGetPlayerFuncs(int32_t mediaType);
// Plays one tone: 0, or -1.
int32_t JkMediaTonePlayNote(int32_t note, int32_t duration, int32_t volume);
// Ends every sounding tone.
void JkMediaToneStopAllNotes();
// The media data of (media type, extra data id) are no longer used.
void JkMediaHookDataReleased(int32_t mediaType, int32_t extraDataId);
