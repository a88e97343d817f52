// The numbers of the media framework: media types, player states and the
// event codes the players post.
#pragma once

#include <cstdint>

inline constexpr int32_t kMediaTypeTone = 257;
inline constexpr int32_t kMediaTypeMidi = 258;
inline constexpr int32_t kMediaTypeWav = 259;

// A check id is the player id plus this.
inline constexpr int32_t kMediaCheckIdBase = 0x10000;

// Player states.
inline constexpr int32_t kMediaStateEmpty = 0;
inline constexpr int32_t kMediaStateRealized = 1;
inline constexpr int32_t kMediaStatePrefetched = 2;
inline constexpr int32_t kMediaStateStarted = 3;
inline constexpr int32_t kMediaStatePaused = 4;

// Event codes of MediaEvent.
inline constexpr uint32_t kMediaEventStoppedAtTime = 2;  // 0, media time µs
inline constexpr uint32_t kMediaEventEndOfMedia = 3;
inline constexpr uint32_t kMediaEventDuration = 4;  // 0, duration µs
inline constexpr uint32_t kMediaEventLooped = 128;
inline constexpr uint32_t kMediaEventFromJava = 32768;

// MediaEvent: five words.
struct MediaEvent {
  uint32_t playerId;
  uint32_t mediaType;
  uint32_t code;
  uint32_t argument1;
  uint32_t argument2;
};
static_assert(sizeof(MediaEvent) == 20);
