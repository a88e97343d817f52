// The MIDI playback thread and single tones: short messages with a delay,
// sent on the shared MIDI output (midi_comm.h) by a thread of their own
// when they fall due.
//
//   poster (VM thread) --MIDI_EVENT_POST--> playback thread: delay 0 sends
//                                           at once, else schedules:
//   pending list (due order, under the lock) <-- 5 ms periodic timer moves
//   due events to the thread as TIMEOUT_EVENT, which sends and frees them.
//
// The thread holds the shared output open while it runs. The first single
// tone of a run starts the thread (and registers the media hooks, whose
// stop runs midiPlaybackDestroy after the framework's stop-all); while no
// thread runs, posts allocate and send nothing.
#pragma once

#include <cstdint>

// Starts the thread and its timer: the timer id, 0 when it could not start.
uint32_t midiPlaybackInit();
// Ends the thread; pending events are freed unsent.
void midiPlaybackDestroy();
// Queues a message to go out after delayMs (nothing while no thread runs).
void midiPlaybackPost(uint32_t delayMs, uint8_t status, uint8_t data1, uint8_t data2);
// Returns when the thread has handled every message posted to it so far
// (for tests on the manual clock).
void midiPlaybackWaitIdle();

// A tone of duration ms on channel 0: 0, or -1 when no thread can run.
int32_t tonePlayerPlayNote(int32_t note, int32_t duration, int32_t volume);
// Note off for all 128 notes of channel 0.
void tonePlayerStopAllNotes();
