// The shared MIDI output of the tone-sequence players and single tones: one
// wave-output device in the MIDI wave format, opened by its first user and
// closed by its last, to which short messages go one at a time and sound
// at once (delta 0).
//
// Each message is its own header: {delta 0, status | data1 << 8 |
// data2 << 16}, written with WHDR_BEGINLOOP | WHDR_ENDLOOP and one loop,
// freed by the device callback when it is done. One lock guards the handle
// and the user count; the close resets the device after releasing it, so
// every message still queued comes back and is freed.
#pragma once

#include <cstdint>

#include "ce/mm/mmsystem.h"

// One more user: 1 when the device is open, 0 when it could not be opened.
int32_t midiCommOpen();
// One user less; the last closes the device.
void midiCommClose();
// The result of waveOutWrite (MMSYSERR_INVALHANDLE while closed).
MMRESULT midiCommSendShort(uint8_t status, uint8_t data1, uint8_t data2);
