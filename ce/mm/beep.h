// MessageBeep: a short tone per beep type, played on a device of its own
// that the layer opens on the first beep (44,100 Hz mono s16). A beep of a
// type whose tone still plays is not queued twice.
#pragma once

#include "ce/mm/mmsystem.h"

BOOL MessageBeep(UINT type);
