// The wave-callback thread: the one thread per process on which WOM_DONE
// callbacks run, in the order they were posted, with no lock of the layer
// held.
#pragma once

#include "ce/mm/mmsystem.h"

struct VsCeMmCallback {
  WAVEOUTPROC proc;
  HWAVEOUT device;
  UINT message;
  DWORD_PTR instance;
  DWORD_PTR param1;
};

void vsCeMmCallbacks_post(const VsCeMmCallback& callback);
// Returns when every callback posted before the call has returned (at once
// on the callback thread itself).
void vsCeMmCallbacks_flush();
bool vsCeMmCallbacks_onCallbackThread();
void vsCeMmCallbacks_shutdown();
