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
// 1 for a media type the port offers, else 0.
int32_t JkMediaIsSupportedType(int32_t mediaType);
// The player record of a media type, or null.
const MediaPlayerFuncs* JkMediaGetPlayerFuncs(int32_t mediaType);
// Plays one tone: 0, or -1.
int32_t JkMediaTonePlayNote(int32_t note, int32_t duration, int32_t volume);
// Ends every sounding tone.
void JkMediaToneStopAllNotes();
// Custom sources and sinks, and stream types: their count, and per index a
// scheme and a creator text (out text left unset) or a stream-type record.
int32_t JkMediaCustomSourceGetCount();
int32_t JkMediaCustomSourceGetScheme(int32_t index, const char16_t** text);
int32_t JkMediaCustomSourceGetCreator(const char16_t** text);
int32_t JkMediaCustomSinkGetCount();
int32_t JkMediaCustomSinkGetScheme(int32_t index, const char16_t** text);
int32_t JkMediaCustomSinkGetCreator(const char16_t** text);
int32_t JkMediaStreamGetCount();
int32_t JkMediaStreamGetController(int32_t index);
// 1 when a realtime MIDI device is offered, else 0.
int32_t JkMediaIsRealtimeMidiSupported();
// The realtime MIDI device: 1 opens one (argument -1; the device id, 0 or
// below none), 2 destroys, 3 opens and 4 closes device id, 5 sets and 6
// gets its volume. No device is offered in this system: each answers 0.
int32_t JkRealtimeMidiStub1(int32_t argument);
int32_t JkRealtimeMidiStub2(int32_t deviceId);
int32_t JkRealtimeMidiStub3(int32_t deviceId);
int32_t JkRealtimeMidiStub4(int32_t deviceId);
int32_t JkRealtimeMidiStub5(int32_t deviceId, int32_t volume);
int32_t JkRealtimeMidiStub6(int32_t deviceId);
// The media data of (media type, extra data id) are no longer used; (0, 0)
// at the VM's stop.
void JkMediaHookDataReleased(int32_t mediaType, int32_t extraDataId);
// A player was released.
void JkMediaHookPlayerReleased(int32_t playerId);
