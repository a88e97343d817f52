// The controller records a player type hands out beside its 22 operations
// (MediaPlayerFuncs' last five pointers), and the order of the optional
// controller table.
//
//   optional table: | Tempo | Speed | Stop | Pitch | MetaData | MIDI | Sync |
//                   | Video | Frame | Snapshot | input device | Record |
//
// Every operation takes the player id first; 64-bit times cross as a high
// and a low word.
#pragma once

#include <cstdint>

enum MediaOptionalController : int32_t {
  kMediaOptionalTempo,
  kMediaOptionalSpeed,
  kMediaOptionalStop,
  kMediaOptionalPitch,
  kMediaOptionalMetaData,
  kMediaOptionalMidi,
  kMediaOptionalSync,
  kMediaOptionalVideo,
  kMediaOptionalFrame,
  kMediaOptionalSnapshot,
  kMediaOptionalInputDevice,
  kMediaOptionalRecord,
  kMediaOptionalCount
};

struct MediaEventController {
  int32_t (*text0)(int32_t playerId, int32_t a, char16_t* buffer, int32_t capacity);
  int32_t (*text1)(int32_t playerId, int32_t a, char16_t* buffer, int32_t capacity);
  int32_t (*value2)(int32_t playerId, int32_t a);
  int32_t (*value3)(int32_t playerId, int32_t a);
  int32_t (*text4)(int32_t playerId, int32_t a, char16_t* buffer, int32_t capacity);
};

struct MediaUserController {
  int32_t (*count)();
  int32_t (*name)(int32_t index, int32_t* value, char16_t* buffer, int32_t capacity);
  int32_t (*setInts)(int32_t playerId, int32_t a, int32_t b, const int32_t* data, int32_t count);
  int32_t (*getInts)(int32_t playerId, int32_t a, int32_t b, int32_t* data, int32_t count);
  int32_t (*setChars)(int32_t playerId, int32_t a, int32_t b, const char16_t* text, int32_t count);
  int32_t (*text)(int32_t playerId, int32_t a, int32_t b, char16_t* buffer, int32_t capacity);
};

struct MediaTempoController {
  int32_t (*set)(int32_t playerId, int32_t milliBeatsPerMinute);
  int32_t (*get)(int32_t playerId);
};

struct MediaSpeedController {
  int32_t (*setRate)(int32_t playerId, int32_t milliPercent);
  int32_t (*getRate)(int32_t playerId);
  int32_t (*getRateRange)(int32_t playerId, int32_t* minimum, int32_t* maximum);
};

struct MediaStopController {
  int32_t (*setStopTime)(int32_t playerId, int32_t high, int32_t low);
  int32_t (*getStopTime)(int32_t playerId, int32_t* high, int32_t* low);
};

struct MediaPitchController {
  int32_t (*set)(int32_t playerId, int32_t milliSemitones);
  int32_t (*get)(int32_t playerId);
  int32_t (*getRange)(int32_t playerId, int32_t* minimum, int32_t* maximum);
};

struct MediaMetaDataController {
  int32_t (*keyCount)(int32_t playerId);
  int32_t (*key)(int32_t playerId, int32_t index, char16_t* buffer, int32_t capacity);
  int32_t (*value)(int32_t playerId, int32_t index, char16_t* buffer, int32_t capacity);
};

struct MediaMidiController {
  int32_t (*isBankQuerySupported)(int32_t playerId);
  int32_t (*getChannelVolume)(int32_t playerId, int32_t channel);
  int32_t (*setChannelVolume)(int32_t playerId, int32_t channel, int32_t volume);
  int32_t (*getProgram)(int32_t playerId, int32_t channel, int32_t* bank, int32_t* program);
  int32_t (*setProgram)(int32_t playerId, int32_t channel, int32_t bank, int32_t program);
  int32_t (*shortEvent)(int32_t playerId, int32_t type, int32_t data1, int32_t data2);
  int32_t (*longEvent)(int32_t playerId, const uint8_t* data, int32_t arrayLength, int32_t offset,
                       int32_t length);
  int32_t (*bankCount)(int32_t playerId, int32_t custom);
  int32_t (*bankList)(int32_t playerId, int32_t custom, int32_t* banks, int32_t count);
  int32_t (*programCount)(int32_t playerId, int32_t bank);
  int32_t (*programList)(int32_t playerId, int32_t bank, int32_t* programs, int32_t count);
  int32_t (*programName)(int32_t playerId, int32_t bank, int32_t program, char16_t* buffer, int32_t capacity);
  int32_t (*keyName)(int32_t playerId, int32_t bank, int32_t program, int32_t key, char16_t* buffer,
                     int32_t capacity);
};
struct MediaSyncController {
  int32_t (*sync)(int32_t a, int32_t b, int32_t c);
  int32_t (*getTime)(int32_t playerId, int32_t* high, int32_t* low);
};
struct MediaVideoController {
  int32_t (*op0)(int32_t playerId);
  int32_t (*op1)(int32_t playerId, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f);
  int32_t (*op2)(int32_t playerId, int32_t a, int32_t b);
  int32_t (*op3)(int32_t playerId);
  int32_t (*op4)(int32_t playerId);
  int32_t (*op5)(int32_t playerId);
};
struct MediaFrameController {
  int32_t (*op0)(int32_t playerId);
  int32_t (*frameTime)(int32_t playerId, int32_t frame, int32_t* high, int32_t* low);
  int32_t (*timeFrame)(int32_t playerId, int32_t high, int32_t low, int32_t* frame);
};
// Snapshot and Record begin with the format queries (MediaFormatQueries).
struct MediaSnapshotController {
  int32_t (*formatCount)();
  int32_t (*format)(int32_t index, const char16_t** text);
  int32_t (*op2)(int32_t playerId);
  int32_t (*op3)(int32_t playerId);
  int32_t (*setParameters)(int32_t playerId, const void* pairs, int32_t count, const char16_t** text);
  int32_t (*op5)(int32_t playerId);
  int32_t (*op6)(int32_t playerId);
  const uint8_t* (*data)(int32_t playerId, int32_t* length);
  int32_t (*releaseData)(int32_t playerId);
};
struct MediaRecordController {
  int32_t (*formatCount)();
  int32_t (*format)(int32_t index, const char16_t** text);
  int32_t (*setParameters)(int32_t playerId, const void* pairs, int32_t count, const char16_t** text);
  int32_t (*flag)(int32_t playerId);
  int32_t (*op4)(int32_t playerId);
  int32_t (*setBuffer)(int32_t playerId, uint8_t* data, int32_t length);
  int32_t (*op6)(int32_t playerId, int32_t a);
  int32_t (*op7)(int32_t playerId);
  int32_t (*op8)(int32_t playerId);
  const uint8_t* (*data)(int32_t playerId, int32_t a, int32_t* length);
  int32_t (*op10)(int32_t playerId);
  int32_t (*op11)(int32_t playerId);
  int32_t (*op12)(int32_t playerId);
  int32_t (*op13)(int32_t playerId);
  int32_t (*op14)(int32_t playerId);
  int32_t (*op15)(int32_t playerId);
};

// The linking operations of the multi-controller.
struct MediaLinkController {
  int32_t (*maximum)();
  int32_t (*link)(int32_t playerId, int32_t masterId);
  int32_t (*unlink)(int32_t playerId);
  int32_t (*master)(int32_t playerId);
  int32_t (*setPan)(int32_t playerId, int32_t pan);
  int32_t (*getPan)(int32_t playerId);
};

// A stream type of the port (JkMediaStreamGetController): its name (out
// text) -> length, open (locator) -> stream id, a query, two texts, close.
struct MediaStreamType {
  int32_t (*name)(const char16_t** text);
  int32_t (*open)(const char16_t* locator, int32_t length);
  int32_t (*query)(int32_t streamId);
  int32_t (*text3)(int32_t streamId, char16_t* buffer, int32_t capacity);
  int32_t (*text4)(int32_t streamId, char16_t* buffer, int32_t capacity);
  int32_t (*close)(int32_t streamId);
};
// The stream table of a media type (the multi-controller's first word).
struct MediaStreamTable {
  int32_t (*op0)(int32_t a, int32_t b);
  int32_t (*op1)(int32_t a);
  int32_t (*op2)(int32_t a, int32_t b, int32_t c);
};
// The format queries of the Record and Snapshot entries (their operations
// 0 and 1) and the input device's name (operation 0).
struct MediaFormatQueries {
  int32_t (*formatCount)();
  int32_t (*format)(int32_t index, const char16_t** text);
};
struct MediaMultiController {
  const void* streams;
  const MediaLinkController* linking;
  const void* custom;
};

// The stop time as the players keep it: the two words as set and the
// microseconds at which playback stops (0 for a negative time, none above
// 31 bits).
inline constexpr int32_t kMediaNoStopHigh = 0x7FFFFFFF;
inline constexpr uint32_t kMediaNoStopLow = 0xFFFFFFFFu;
inline constexpr int32_t kMediaNoStop = 0x7FFFFFFF;
constexpr int32_t mediaEffectiveStopTime(int32_t high, uint32_t low) {
  return high < 0 ? 0 : high == 0 && low < 0x80000000u ? static_cast<int32_t>(low) : kMediaNoStop;
}
// A time argument as the players take it: the low word, or 0x7FFFFFFF when
// it does not fit 31 bits.
constexpr int32_t mediaTimeArgument(int32_t high, uint32_t low) {
  return high != 0 || low >= 0x80000000u ? 0x7FFFFFFF : static_cast<int32_t>(low);
}

// The event and user controllers of the built-in types: every operation
// answers 0.
extern const MediaEventController kMediaNullEventController;
extern const MediaUserController kMediaNullUserController;
