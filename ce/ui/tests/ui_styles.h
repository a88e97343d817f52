// The window and control styles the fixture's script names; C++ takes
// them from the layer's headers (dialog_test checks those of its probe dialog).
#pragma once

#define WS_POPUP 0x80000000
#define WS_TABSTOP 0x00010000
#define DS_MODALFRAME 0x80
#define LBS_NOINTEGRALHEIGHT 0x0100
#define LVS_REPORT 0x0001
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_NOCOLUMNHEADER 0x4000
#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define WS_VISIBLE 0x10000000
#define WS_DISABLED 0x08000000
