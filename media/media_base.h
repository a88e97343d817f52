// The media framework core: the player records of the media types, the
// list of open players, the lifecycle hooks and the media event queue.
//
// Every operation on a player goes through its type's MediaPlayerFuncs, a
// read-only record of the player module. The handler table (records in the
// order of the port's type list: WAV, tone sequence, MIDI), the open-player
// list, the suspended flag and the queue id are per-run VM variables, so
// each MIDlet run starts without players:
//
//   MediaBaseState.openPlayers -> MediaOpenPlayer <-> MediaOpenPlayer ...
//   MediaOpenPlayer: | prev | next | media type | player id | handler | data |
//                    | suspended |
//
// Only the players that a suspension reached are resumed: one made while
// the VM was suspended was never suspended, and resuming it would load it
// a second time.
//
// A player's data are a copy of the Java array set on it, in a
// memory-service block the node owns: the player reads them long after the
// native that set them returned, while the collector moves heap arrays.
// The block is freed when the data are replaced or detached, and after the
// player is destroyed (release or the VM's stop). A check player opened
// over Java bytes reads a copy as well, listed until the check is closed
// (the VM's stop closes those left open):
//
//   MediaBaseState.checks -> MediaCheckCopy -> MediaCheckCopy -> ... -> 0
//   MediaCheckCopy: | next | check id | handler | data |
//
// The list and the table are touched on the VM thread only (natives and
// lifecycle hooks). Players post MediaEvents from their own threads with
// mediaBase_postEvent, which the event system serialises.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "media/media_types.h"
#include "vm/services/lifecycle/vm_hooks.h"

// The volume controller of a player type.
struct MediaVolumeController {
  int32_t (*setVolume)(int32_t playerId, int32_t level);
  int32_t (*getVolume)(int32_t playerId);
};

// The record of a media type: its number, the 22 operations in their slot
// order, then five controller pointers (null: none of that kind).
struct MediaPlayerFuncs {
  uint32_t mediaType;
  int32_t (*getMIMEType)(const char16_t** text);                                         // 0
  int32_t (*probe)(const uint8_t* data, int32_t length);                                 // 1
  int32_t (*openForCheck)(const uint8_t* data, int32_t length);                          // 2
  int32_t (*check)(int32_t checkId, int32_t* inOut);                                     // 3
  int32_t (*checkClose)(int32_t checkId);                                                // 4
  int32_t (*checkExtent)(int32_t checkId, int32_t* a, int32_t* b);                       // 5
  int32_t (*create)();                                                                   // 6
  int32_t (*destroy)(int32_t playerId);                                                  // 7
  int32_t (*set)(int32_t playerId, const uint8_t* data, int32_t length, int32_t extra);  // 8
  int32_t (*load)(int32_t playerId);                                                     // 9
  int32_t (*start)(int32_t playerId, int32_t loopCount);                                 // 10
  int32_t (*stop)(int32_t playerId);                                                     // 11
  int32_t (*pause)(int32_t playerId);                                                    // 12
  int32_t (*restart)(int32_t playerId);                                                  // 13
  int32_t (*unload)(int32_t playerId);                                                   // 14
  int32_t (*getState)(int32_t playerId);                                                 // 15
  int32_t (*getDuration)(int32_t playerId, int32_t* high, int32_t* low);                 // 16
  int32_t (*setTime)(int32_t playerId, int32_t high, int32_t low);                       // 17
  int32_t (*getTime)(int32_t playerId, int32_t* high, int32_t* low);                     // 18
  int32_t (*getIncludedContents)(int32_t playerId);                                      // 19
  int32_t (*suspend)(int32_t playerId);                                                  // 20
  int32_t (*resume)(int32_t playerId);                                                   // 21
  const void* eventController;
  const MediaVolumeController* volumeController;
  const void* userController;
  const void* multiController;
  const void* const* optionalControllers;
};

struct MediaOpenPlayer {
  VmPtr<MediaOpenPlayer> prev;
  VmPtr<MediaOpenPlayer> next;
  uint32_t mediaType;
  uint32_t playerId;
  VmPtr<const MediaPlayerFuncs> handler;
  VmPtr<uint8_t> data;  // the data copy, 0: none
  int32_t suspended;    // 1 from the suspension that reached it to the resumption
};
static_assert(sizeof(MediaOpenPlayer) == 28 && offsetof(MediaOpenPlayer, data) == 20);

struct MediaCheckCopy {
  VmPtr<MediaCheckCopy> next;
  int32_t checkId;
  VmPtr<const MediaPlayerFuncs> handler;
  VmPtr<uint8_t> data;
};
static_assert(sizeof(MediaCheckCopy) == 16 && offsetof(MediaCheckCopy, data) == 12);

struct MediaBaseState {
  int32_t initialized;
  int32_t hooksRegistered;
  VmPtr<VmPtr<const MediaPlayerFuncs>> handlers;  // MediaHandlerTable's array
  int32_t handlerCount;
  VmPtr<MediaOpenPlayer> openPlayers;  // the list head
  int32_t suspended;
  int32_t queueId;  // 0 until the media event thread opens the queue
  VsVmHookTable hooks;
  VmPtr<MediaCheckCopy> checks;  // the list head
};
static_assert(sizeof(MediaBaseState) == 48 && offsetof(MediaBaseState, hooks) == 28 &&
              offsetof(MediaBaseState, checks) == 44);

extern VmVariable<MediaBaseState> vsMediaBase;

// 0, or -1 when the hook table cannot be registered. Once per run.
int32_t mediaBase_initialize();
const MediaPlayerFuncs* mediaBase_getHandler(int32_t mediaType);
// The type of the first handler, in table order, whose probe answers 1; -1.
int32_t mediaBase_probeType(const uint8_t* data, int32_t length);
VmPtr<const MediaPlayerFuncs>* mediaBase_getHandlers(int32_t* count);
int32_t mediaBase_addPlayer(int32_t mediaType, int32_t playerId, const MediaPlayerFuncs* handler);
// The node of (type, id), or null.
MediaOpenPlayer* mediaBase_findPlayer(int32_t mediaType, int32_t playerId);
// Unlinks the first node of (type, id), destroys its player and frees its
// data copy: 0, or -1.
int32_t mediaBase_removePlayer(int32_t mediaType, int32_t playerId);
// Opens a check player of the handler over a copy of the bytes that the
// check list owns: the check id, 0 when the copy, the slot or the list
// entry fails (nothing is left open then).
int32_t mediaBase_openCheck(const MediaPlayerFuncs* handler, const uint8_t* data, int32_t length);
// Closes the check (slot 4) and frees its copy: the slot's result.
int32_t mediaBase_closeCheck(const MediaPlayerFuncs* handler, int32_t checkId);
// The id of the media event thread over a new queue of players x 6 words.
int32_t mediaBase_openEventQueue(int32_t players);
// 0 posted (or dropped before the queue opens), -1 refused.
int32_t mediaBase_postEvent(const uint32_t* words);
int32_t mediaBase_playNote(int32_t note, int32_t duration, int32_t volume);

// The lifecycle hooks.
void mediaBase_suspendAll();
void mediaBase_resumeAll();
void mediaBase_terminateAll();
