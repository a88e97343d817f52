// Constants that resource scripts and C++ share: the states and styles of
// a soft-key bar's buttons as its RCDATA gives them. This file holds only
// #define lines, as tools/cerc.py reads them.
#pragma once

#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08

#define TBSTYLE_BUTTON 0x00
#define TBSTYLE_DROPDOWN 0x08
#define TBSTYLE_AUTOSIZE 0x10

// A button without an image.
#define I_IMAGENONE (-2)
// A button without a popup menu.
#define NOMENU 0xFFFF
