// The WAV player (media type 259): RIFF/WAVE bytes in memory streamed to a
// wave-output device of the file's own format through four rotating
// buffers of 20 ms, refilled by the device's completion callback.
//
//   data: | RIFF ... fmt  ... | data size | payload ............ |
//                               dataOffset ^   ^ read position
//   buffers: 0 1 2 3, the device returns them in order; nextBuffer is the
//   one it returns next, the free one to fill is (next + queued) mod 4.
//
// Times: bytes per ms = byte rate / 1000, duration = (data size / bytes
// per ms) x 1000 µs; "position written" counts the µs handed to the device,
// the media time those it has finished. No buffer copy passes the data,
// and every buffer holds whole sample frames.
//
// One lock guards the player list and every record. The device callback
// acts only on a player in the state it serves (3 refills, 4 counts);
// operations change the state under the lock and reset or close the device
// after releasing it; events are posted outside the lock.
#pragma once

#include <cstdint>

struct MediaPlayerFuncs;

const MediaPlayerFuncs* waveCtrl_getHandler();
// Destroys every player left, check players included (the VM's stop).
void waveCtrl_destroyAll();
