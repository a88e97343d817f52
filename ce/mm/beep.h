// MessageBeep: a short tone per beep type, played on a device of its own
// that the layer opens on the first beep (44,100 Hz mono s16). A beep of a
// type whose tone still plays is not queued twice. In a program of a device
// (CE_ROOT set) the device server logs each beep first ("beep 0xNN", the
// type in hexadecimal).
#pragma once

#include "ce/mm/mmsystem.h"

BOOL MessageBeep(UINT type);
