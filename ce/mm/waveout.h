// waveOut of the CE layer: wave-output devices over the process's mixer.
//
// Device 0 (or WAVE_MAPPER) opens any number of times; each open is a
// device of the mixer with its own queue of headers. PCM formats: 8 or 16
// bits, 1 or 2 channels, 4,000 to 48,000 Hz, with block align = channels x
// bytes per sample and byte rate = rate x block align; the MIDI wave format
// plays its records through a sequencer and synthesiser of its own. Other
// formats give WAVERR_BADFORMAT, queries included.
//
// A device's headers form one byte stream (a sample frame may span two
// headers); a header is done when the mixer has consumed its last byte, and
// its WOM_DONE then comes on the process's wave-callback thread, never
// under a lock of the layer, so callbacks may call waveOut again. Loops run
// from a WHDR_BEGINLOOP header (whose dwLoops counts the passes,
// 0xFFFFFFFF without end) to a WHDR_ENDLOOP header. waveOutReset returns
// every queued header with its WOM_DONE delivered before it returns.
#pragma once

#include "ce/mm/mmsystem.h"

UINT waveOutGetNumDevs();
MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutClose(HWAVEOUT device);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutReset(HWAVEOUT device);
MMRESULT waveOutPause(HWAVEOUT device);
MMRESULT waveOutRestart(HWAVEOUT device);
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);
MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume);
// Playback rate in 16.16 fixed point (PCM only): the pitch follows.
MMRESULT waveOutSetPlaybackRate(HWAVEOUT device, DWORD rate);
MMRESULT waveOutGetPlaybackRate(HWAVEOUT device, DWORD* rate);
MMRESULT waveOutGetPosition(HWAVEOUT device, MMTIME* time, UINT size);
