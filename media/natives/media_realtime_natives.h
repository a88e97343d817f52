// The natives of the optional device paths: the realtime MIDI device
// (RealtimeMIDIControl) and the capture devices of a media type
// (MediaInputDevice, MediaInputDeviceControl).
//
// The realtime device is a player record of media type 1 whose operations
// call the port's realtime stubs; it is handed to Java only when the port
// offers realtime MIDI, which this system's port does not. Its devices are
// kept in a per-run list, each entry a memory-service block:
//
//   head -> | device id | open flag | next | -> ... -> 0
//
// The open flag is 1 between a load and an unload that succeeded; suspend
// closes an open device in the port without clearing it, and resume opens
// it again. Its optional table is a per-run table whose MIDI entry holds the
// port's support answer once Java has asked for the device.
//
// No built-in type has an input device, a Record or a Snapshot entry, so
// the input-device natives find none.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ce/substrate/vm_word.h"
#include "media/media_base.h"

struct RealtimeMidiDeviceEntry {
  int32_t deviceId;
  int32_t open;
  VmPtr<RealtimeMidiDeviceEntry> next;
};
static_assert(sizeof(RealtimeMidiDeviceEntry) == 12 && offsetof(RealtimeMidiDeviceEntry, next) == 8);

// The realtime MIDI device's record.
extern const MediaPlayerFuncs kRealtimeMidiDevice;

// The input device of a type (its optional table's input-device entry).
struct MediaInputDeviceRecord {
  int32_t (*name)(const char16_t** text);
  int32_t (*setParameters)(const void* pairs, int32_t count);
  int32_t (*op2)();
  int32_t (*op3)();
};

extern "C" {
void Java_com_vostel_media_core_RealtimeMIDIControl_nGetDevice();
void Java_com_vostel_media_core_RealtimeMIDIControl_nOpen();
void Java_com_vostel_media_core_RealtimeMIDIControl_nCheck();
void Java_com_vostel_media_core_RealtimeMIDIControl_nLoad();
void Java_com_vostel_media_core_RealtimeMIDIControl_nUnload();

void Java_com_vostel_media_core_MediaInputDevice_nIsAvailable();
void Java_com_vostel_media_core_MediaInputDevice_nGetName();
void Java_com_vostel_media_core_MediaInputDevice_nSetParameters();
void Java_com_vostel_media_core_MediaInputDevice_nOp2();
void Java_com_vostel_media_core_MediaInputDevice_nOp3();
void Java_com_vostel_media_core_MediaInputDevice_nGetDefaultFormat();
void Java_com_vostel_media_core_MediaInputDeviceControl_nReleaseInput();
}
