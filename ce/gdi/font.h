// Fonts: CreateFontIndirectW, the stock SYSTEM_FONT and their metrics.
//
// A font is a CeFont record behind a typed handle (kind Font). Its face
// comes from the font engine (ce/gdi/font_engine.h): "Tahoma" (the default
// for unknown names) or "Times New Roman", with fallback faces for
// characters the face lacks. lfHeight > 0 is the cell height, < 0 the em
// height, 0 means a 14-pixel cell; lfWeight >= FW_SEMIBOLD asks for bold.
// SYSTEM_FONT is Tahoma on a 14-pixel cell. The face name is read to 32
// units, terminated or not.
#pragma once

#include <memory>

#include "ce/gdi/objects.h"

constexpr int LF_FACESIZE = 32;

struct LOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW is 92 bytes");

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

struct ABC {
  int abcA;
  UINT abcB;
  int abcC;
};

constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;

// A font for the description; null with ERROR_INVALID_PARAMETER for a null
// description.
HFONT CreateFontIndirectW(const LOGFONTW* font);
// The metrics of the DC's font; FALSE with ERROR_INVALID_HANDLE for a stale
// DC.
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics);
// A = left bearing, B = ink width, C = advance - A - B, for each character
// code point first..last; FALSE with ERROR_INVALID_PARAMETER when last <
// first or last is beyond U+10FFFF.
BOOL GetCharABCWidthsW(HDC hdc, UINT first, UINT last, ABC* widths);

// ---- Within ce/gdi ----

class CeFontFace;

struct CeFont {
  LOGFONTW logfont;
  std::shared_ptr<CeFontFace> face;  // sized to the cell
  bool stock;
  int selected;  // DCs holding it
};

// The font record of a live font handle; null with ERROR_INVALID_HANDLE.
CeFont* vsCeGdi_font(HGDIOBJ font);
// The stock SYSTEM_FONT.
HGDIOBJ vsCeGdi_systemFont();
// The face of the DC's font; null with ERROR_INVALID_HANDLE for a stale DC.
std::shared_ptr<CeFontFace> vsCeGdi_faceOf(HDC hdc);
