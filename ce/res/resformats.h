// The bounds-checked readers of the structured resource kinds: menu
// templates, dialog templates, icon groups, icon images and bitmaps, in
// their documented Win32 layouts (tools/cerc.py writes them). Each reader
// checks the whole resource before anything is made of it and gives a
// decoded copy; a resource that reads past its entry, nests popups deeper
// than kCeMaxMenuDepth or holds an image over kCeMaxResImageSide fails.
//
//   menu:   {version 0, header bytes} items: {flags, id unless MF_POPUP,
//           text\0}, a popup's items following it, MF_END on each level's
//           last item
//   dialog: DLGTEMPLATE {style, exStyle, count, x, y, cx, cy}, menu, class,
//           caption, [point size, face] (DS_SETFONT); then per item, at a
//           4-byte boundary, DLGITEMTEMPLATE {style, exStyle, x, y, cx, cy,
//           id}, class (0xFFFF atom or text), text (0xFFFF ordinal or
//           text), creation data {size, bytes}
//   group:  {0, 1, count} {width, height, colours, 0, planes, bpp, bytes,
//           icon id} x count (14 bytes each)
//   icon:   BITMAPINFOHEADER (height twice the image's), palette, colour
//           rows, AND-mask rows (1 bpp), rows 4-byte aligned, bottom-up
//   bitmap: BITMAPINFOHEADER, palette, rows (negative height: top-down)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kCeMaxMenuDepth = 8;
constexpr int32_t kCeMaxResImageSide = 256;

constexpr uint16_t kCeMenuGrayed = 0x0001;   // MF_GRAYED
constexpr uint16_t kCeMenuPopup = 0x0010;    // MF_POPUP
constexpr uint16_t kCeMenuEnd = 0x0080;      // MF_END
constexpr uint32_t kCeDialogSetFont = 0x40;  // DS_SETFONT

struct CeMenuItem {
  uint16_t flags;  // as stored, without MF_END
  uint16_t id;     // 0 for a popup and a separator
  std::u16string text;
  std::vector<CeMenuItem> items;  // a popup's
};

struct CeDialogItem {
  uint32_t style, exStyle;
  int16_t x, y, cx, cy;
  uint16_t id;
  uint16_t classAtom;  // 0x80..: a predefined class; 0: by className
  std::u16string className;
  std::u16string text;
};

struct CeDialogTemplate {
  uint32_t style, exStyle;
  int16_t x, y, cx, cy;
  std::u16string caption;
  bool hasFont;
  uint16_t pointSize;
  std::u16string face;
  std::vector<CeDialogItem> items;
};

struct CeGroupIconEntry {
  int width, height;  // 0 stands for 256
  int bitCount;
  uint16_t iconId;
};

// A decoded image: width x height pixels 0x00RRGGBB, top row first; an
// icon's mask alike, 1 where the pixel is transparent.
struct CeImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> mask;  // icons only
};

// Each returns false for data that does not hold.
bool vsCeRes_readMenu(const uint8_t* data, size_t size, std::vector<CeMenuItem>* top);
bool vsCeRes_readDialog(const uint8_t* data, size_t size, CeDialogTemplate* dialog);
bool vsCeRes_readGroupIcon(const uint8_t* data, size_t size, std::vector<CeGroupIconEntry>* entries);
// Icons: 4, 8 or 32 bpp with their masks. Bitmaps: 1, 4, 8 or 24 bpp.
bool vsCeRes_readIcon(const uint8_t* data, size_t size, CeImage* image);
bool vsCeRes_readBitmap(const uint8_t* data, size_t size, CeImage* image);
