// The natives through which Java creates and drives players, and the two
// per-run registries they read (custom controller types, custom handlers).
//
// The natives hold no player state: each forwards to the operation slot of
// the player type's MediaPlayerFuncs. A handler value is the checked word of
// that record's address (the records are static data of the non-PIE
// programs, below 4 GiB); 0 is none. A non-zero value is trusted: only the
// runtime's own classes pass them.
//
// Registries (VM variables, empty at the start of each run):
//
//   controller types: head -> entry -> ... -> sentinel {0, 0xFFFFFFFF, 0, 0}
//   entry:            | next | type number | name (UTF-8) | name length |
//   handlers:         head -> entry -> ... -> 0, and their count
//   entry:            | next | name (UTF-8) | name length |
//
// Nothing in the system adds to them, so custom controller names are never
// found and the handler count stays 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "ce/substrate/vm_word.h"
#include "vm/core/model/object_layout.h"

struct MediaControllerTypeEntry {
  VmPtr<MediaControllerTypeEntry> next;
  uint32_t controllerType;
  VmPtr<const char> name;
  int32_t nameLength;
};
static_assert(sizeof(MediaControllerTypeEntry) == 16 && offsetof(MediaControllerTypeEntry, nameLength) == 12);

struct MediaHandlerEntry {
  VmPtr<MediaHandlerEntry> next;
  VmPtr<const char> name;
  int32_t nameLength;
};
static_assert(sizeof(MediaHandlerEntry) == 12 && offsetof(MediaHandlerEntry, nameLength) == 8);

// A custom controller table: count pairs {type number, value}; a pair with
// value 0 counts as absent.
struct MediaCustomControllerPair {
  uint32_t controllerType;
  uint32_t value;
};
struct MediaCustomControllerTable {
  int32_t count;
  VmPtr<const MediaCustomControllerPair> pairs;
};
static_assert(sizeof(MediaCustomControllerPair) == 8 && sizeof(MediaCustomControllerTable) == 8);

// The type numbers from which a controller is a custom one.
inline constexpr uint32_t kMediaCustomControllerBase = 0x10000000u;

// Pushes the entry at the head of the controller-type list; the entry.
MediaControllerTypeEntry* mediaCtlTypes_add(MediaControllerTypeEntry* entry);
// The value of the first pair of that number; 0 when there is none.
uint32_t mediaCtlTypes_findValue(const MediaCustomControllerTable* table, uint32_t controllerType);
// The name of a controller the table offers, from the first list entry of
// that number; the outputs are left unchanged when there is none.
void mediaCtlTypes_getName(const MediaCustomControllerTable* table, uint32_t controllerType,
                           const char** name, int32_t* length);

// Pushes the entry at the head of the handler list; the count before.
int32_t mediaHandlers_add(MediaHandlerEntry* entry);
int32_t mediaHandlers_count();
// Stores a String of the i-th name from the head at index i, for each entry.
void mediaHandlers_fillNames(VmRef names);

// Sets the native's result to the text of a query that writes at most
// `capacity` UTF-16 units into the buffer and answers the whole text's
// length (below 0: failure). The first capacity is 128 units; a longer text
// is asked for again with its length as the capacity. True with a String
// result; false with null (the query failed or no memory was had).
bool mediaNatives_returnTextWith(int32_t (*query)(void* context, char16_t* buffer, int32_t capacity),
                                 void* context);
template <class Query>
bool mediaNatives_returnText(Query&& query) {
  using Q = std::remove_reference_t<Query>;
  return mediaNatives_returnTextWith(
      [](void* context, char16_t* buffer, int32_t capacity) -> int32_t {
        return (*static_cast<Q*>(context))(buffer, capacity);
      },
      &query);
}

// A parameter pair handed to a controller operation (Snapshot 4, Record 2,
// an input device's parameters): the characters of a key and of its value.
struct MediaParamPair {
  VmPtr<const char16_t> key;
  int32_t keyLength;
  VmPtr<const char16_t> value;
  int32_t valueLength;
};
static_assert(sizeof(MediaParamPair) == 16 && offsetof(MediaParamPair, valueLength) == 12);

enum class MediaParams { kReady, kThrown, kNoMemory };
// One pair per key, from element i of both arrays, in a memory-service
// block the caller frees (null with count 0 for a null key array). The
// operation must read them before anything is allocated. A null value
// array, or a null element, throws NullPointerException and a value array
// shorter than the keys ArrayIndexOutOfBoundsException, before any block is
// taken.
MediaParams mediaNatives_buildParams(VmRef keys, VmRef values, MediaParamPair** pairs, int32_t* count);

// Sets a long result from an operation that filled a high and a low word:
// high x 2^32 + low (low unsigned), or -1 when the operation answered below 0.
void mediaNatives_returnTime(int32_t result, int32_t high, int32_t low);

// The natives, as the class image names them.
extern "C" {
void Java_com_vostel_media_core_MediaControl_nInit();
void Java_com_vostel_media_core_MediaControl_finalize();
void Java_com_vostel_media_core_MediaControl_nCreate();
void Java_com_vostel_media_core_MediaControl_nRelease();
void Java_com_vostel_media_core_MediaControl_nGetControllerName();
void Java_com_vostel_media_core_MediaControl_nativeSet();
void Java_com_vostel_media_core_MediaControl_nativeLoad();
void Java_com_vostel_media_core_MediaControl_nativeStart();
void Java_com_vostel_media_core_MediaControl_nativeStop();
void Java_com_vostel_media_core_MediaControl_nativePause();
void Java_com_vostel_media_core_MediaControl_nativeRestart();
void Java_com_vostel_media_core_MediaControl_nativeUnload();
void Java_com_vostel_media_core_MediaControl_nativeGetState();
void Java_com_vostel_media_core_MediaControl_nativeGetIncludedContents();
void Java_com_vostel_media_core_MediaControl_nativeSetTime();
void Java_com_vostel_media_core_MediaControl_nativeGetTime();
void Java_com_vostel_media_core_MediaControl_nativeGetUserControllerCount();
void Java_com_vostel_media_core_MediaControl_nativeGetUserControllerName();
void Java_com_vostel_media_core_MediaControl_nativeNotifyBlockingComplete();
void Java_com_vostel_media_core_MediaControl_nativeNotifyDeviceReleased();
void Java_com_vostel_media_core_MediaControl_nativePostEvent();

void Java_com_vostel_media_core_MediaType_nativeInit();
void Java_com_vostel_media_core_MediaType_nativeProbe();
void Java_com_vostel_media_core_MediaType_nativeCanStream();
void Java_com_vostel_media_core_MediaType_nativeGetHandler();
void Java_com_vostel_media_core_MediaType_nativeGetMimeType();
void Java_com_vostel_media_core_MediaType_nativeGetTypes();

void Java_com_vostel_media_MediaManager_nativeInit();
void Java_com_vostel_media_MediaManager_nativeGetProtocolCount();
void Java_com_vostel_media_MediaManager_nativeGetRecordFormatCount();
void Java_com_vostel_media_MediaManager_nativeGetRecordFormat();
void Java_com_vostel_media_MediaManager_nativeGetSnapshotFormatCount();
void Java_com_vostel_media_MediaManager_nativeGetSnapshotFormat();
void Java_com_vostel_media_MediaManager_nativeGetCaptureLocator();
void Java_com_vostel_media_MediaManager_nativeGetProtocol();
void Java_com_vostel_media_MediaManager_nativeIsRealtimeMidiSupported();

void Java_com_vostel_media_option_mmapi_MMAPIOptions_nativeGetOptions();
void Java_com_vostel_media_core_MediaProfile_nativeIsSupportedType();
void Java_com_vostel_media_AbstractHandler_nativeGetHandlerNames();
void Java_com_vostel_media_AbstractHandler_nativeGetHandlerCount();
}
