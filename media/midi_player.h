// The MIDI file player (media type 258): a Standard MIDI File parsed at
// set, turned at load into one buffer of device records (channel events and
// tempo updates, smf_parser.h) and played by one wave-output device in the
// MIDI wave format, which does the timing; loops are the header's.
//
// States: 0 empty, 1 data set, 2 device open and buffer built, 3 started,
// 4 paused. The device's WOM_DONE of the buffer (all loops played) posts
// end of media for a started player and returns it to 2; stop and unload
// leave state 3 before they reset the device, so their WOM_DONE posts
// nothing. One lock guards the player list and the records; the device is
// reset and closed outside it.
#pragma once

#include <cstdint>

struct MediaPlayerFuncs;

const MediaPlayerFuncs* midiPlayer_getHandler();
// Destroys every player left, check players included (the VM's stop).
void midiPlayer_destroyAll();
