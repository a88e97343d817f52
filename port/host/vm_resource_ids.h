// The resource ids of Vostel_VM (Vostel_VM.rc) and the commands of its
// bars. This file holds only #define lines, as tools/cerc.py reads them.
#pragma once

// The soft-key bar of a running MIDlet: two buttons without text.
#define IDR_VM_SOFTKEYS 203
// The idle menu bar: one button "Exit".
#define IDR_VM_MENUBAR 204

#define IDC_VM_EXIT 110
#define IDC_VM_SOFTKEY_LEFT 401
#define IDC_VM_SOFTKEY_RIGHT 402

#define IDS_VM_EXIT 1
#define IDS_JSC_EXTAPP_CONFIRM_HTTP_MSG 2
#define IDS_JSC_EXTAPP_CONFIRM_TEL_MSG 3
#define EXTAPP_WINDOW_TITLE 4
