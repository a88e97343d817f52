// The tone-sequence player (media type 257): checked tone sequences played
// as MIDI short messages on the shared MIDI output (midi_comm.h), one
// channel (0..3) per loaded player, timed by a 2 ms periodic timer per
// started player that advances the media time, counts the current event
// down and fetches the next one.
//
// A player linked to a master (the multi-controller) starts, stops, pauses
// and restarts with it; a group is the master and every player linked to
// it. Countdown of an event = ticks x 100000 / rate x sequence tempo x 1000
// / tempo (64 bits, saturating); an event whose countdown is N sounds N + 1
// ticks.
//
// One lock guards the player list, the records and their parsers. The
// timer callback acts only on a started player; operations change the
// state under the lock and kill timers after releasing it; events are
// posted outside it; a player never holds two timers.
#pragma once

#include <cstdint>

struct MediaPlayerFuncs;

const MediaPlayerFuncs* tonePlayer_getHandler();
// Destroys every player left, check players included (the VM's stop).
void tonePlayer_destroyAll();
