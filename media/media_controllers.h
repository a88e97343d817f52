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

// The linking operations of the multi-controller.
struct MediaLinkController {
  int32_t (*maximum)();
  int32_t (*link)(int32_t playerId, int32_t masterId);
  int32_t (*unlink)(int32_t playerId);
  int32_t (*master)(int32_t playerId);
  int32_t (*setPan)(int32_t playerId, int32_t pan);
  int32_t (*getPan)(int32_t playerId);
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
