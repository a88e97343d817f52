// The resource ids of Vostel_VM (Vostel_VM.rc) and the commands of its
// bars. This file holds only directives, as tools/cerc.py reads them; the
// texts the device functions load keep their ids in port/device_strings.h.
#pragma once

#include "port/device_strings.h"

// The soft-key bar of a running MIDlet: two buttons without text.
#define IDR_VM_SOFTKEYS 203
// The idle menu bar: one button "Exit".
#define IDR_VM_MENUBAR 204

#define IDC_VM_EXIT 110
#define IDC_VM_SOFTKEY_LEFT 401
#define IDC_VM_SOFTKEY_RIGHT 402

#define IDS_VM_EXIT 1
