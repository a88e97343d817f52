// The LISTBOX control: a list of texts, one selected or none, in its font
// (SYSTEM_FONT until WM_SETFONT), rows of the font's cell height on white,
// the selection highlighted and a frame while it has the focus.
// LBS_NOINTEGRALHEIGHT is taken: the list keeps its size.
//
// A list box that is an up-down control's buddy is a spin box: it shows
// only its selected item, between a left and a right arrow; left and right
// step the selection (wrapping with the up-down's UDS_WRAP), up and down
// and Enter go to the dialog. Disabled (the list or its up-down), it is
// grey and ignores keys. A plain list box moves its selection with up and
// down, never past either end.
#pragma once

#include "ce/user/window.h"

constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr LRESULT LB_ERR = -1;

constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;

// ---- Within ce/ui ----

// Registers the "LISTBOX" class once per process.
void vsCeListBox_register();
// Makes the list box a spin box of the up-down control (null: a plain list
// again); false for a window that is no list box.
bool vsCeListBox_setSpinner(HWND list, HWND upDown);
