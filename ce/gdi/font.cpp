// Fonts and their metrics (see font.h).
#include "ce/gdi/font.h"

#include "ce/base/handle_table.h"
#include "ce/gdi/dc.h"
#include "ce/gdi/font_engine.h"

namespace {

// A handle's value is its low 32 bits, the form the handle table takes.
uint32_t fontValue(HGDIOBJ object) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)); }

// The largest cell or em height a font may ask for, in pixels.
constexpr LONG kMaxHeight = 1024;
// The cell height used when lfHeight is 0, and the stock font's cell.
constexpr LONG kDefaultCell = 14;

CeFont* makeFont(const LOGFONTW& logfont, bool stock) {
  // lfHeight passes through unchanged, so its sign still chooses cell (> 0) or em (< 0) height;
  // weights from FW_SEMIBOLD (600) up ask for bold.
  CeFontRequest request{{},
                        logfont.lfHeight == 0 ? kDefaultCell : logfont.lfHeight,
                        logfont.lfWeight >= FW_SEMIBOLD,
                        logfont.lfItalic != 0,
                        logfont.lfUnderline != 0};
  // Stops at the first zero or after LF_FACESIZE units, whichever comes first.
  for (int i = 0; i < LF_FACESIZE && logfont.lfFaceName[i] != 0; ++i)
    request.face.push_back(logfont.lfFaceName[i]);
  std::shared_ptr<CeFontFace> face = CeFontFace::open(request);
  if (face == nullptr) return nullptr;
  return new CeFont{logfont, std::move(face), stock, 0};
}

}  // namespace

CeFont* vsCeGdi_font(HGDIOBJ font) {
  return static_cast<CeFont*>(vsCeHandle_get(fontValue(font), CeHandleKind::Font));
}

HGDIOBJ vsCeGdi_systemFont() {
  // Made once, on the first call; when no face opens, the handle value is 0 and every call returns
  // null.
  static const HGDIOBJ stock = [] {
    LOGFONTW logfont{};
    logfont.lfHeight = kDefaultCell;
    logfont.lfWeight = FW_NORMAL;
    const char16_t name[] = u"Tahoma";
    // Copies all seven units of u"Tahoma", its terminating zero included.
    for (size_t i = 0; i < sizeof name / sizeof name[0]; ++i) logfont.lfFaceName[i] = name[i];
    CeFont* font = makeFont(logfont, true);
    const uint32_t handle = font == nullptr ? 0 : vsCeHandle_create(CeHandleKind::Font, font);
    return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(handle));
  }();
  return stock;
}

HFONT CreateFontIndirectW(const LOGFONTW* logfont) {
  // Heights beyond 1024 pixels either way are refused: 1024 and -1024 pass, 1025 fails.
  if (logfont == nullptr || logfont->lfHeight > kMaxHeight || logfont->lfHeight < -kMaxHeight) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  CeFont* font = makeFont(*logfont, false);
  if (font == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  const uint32_t handle = vsCeHandle_create(CeHandleKind::Font, font);
  if (handle == 0) delete font;
  return reinterpret_cast<HFONT>(static_cast<uintptr_t>(handle));
}

std::shared_ptr<CeFontFace> vsCeGdi_faceOf(HDC hdc) {
  // The lock keeps the DC's font from being deleted between the lookup and the copy of its face;
  // the returned shared pointer keeps the face alive after the lock is released.
  std::lock_guard<std::recursive_mutex> guard(vsCeGdi_lock());
  const CeDc* dc = vsCeGdi_dc(hdc);
  if (dc == nullptr) return nullptr;
  const CeFont* font = vsCeGdi_font(dc->font);
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return font->face;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics) {
  const std::shared_ptr<CeFontFace> face = vsCeGdi_faceOf(hdc);
  if (face == nullptr) return FALSE;
  if (metrics == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *metrics = TEXTMETRICW{};
  // tmHeight is the cell, so tmAscent + tmDescent equals it, and tmInternalLeading stays 0 from
  // the zero-fill.
  metrics->tmHeight = face->cell();
  metrics->tmAscent = face->ascent();
  metrics->tmDescent = face->descent();
  metrics->tmExternalLeading = face->externalLeading();
  metrics->tmAveCharWidth = face->averageWidth();
  metrics->tmMaxCharWidth = face->maxWidth();
  metrics->tmWeight = face->bold() ? FW_BOLD : FW_NORMAL;
  metrics->tmDigitizedAspectX = 96;
  metrics->tmDigitizedAspectY = 96;
  metrics->tmFirstChar = 0x20;
  metrics->tmLastChar = 0xFFFC;
  metrics->tmDefaultChar = 0x1F;
  metrics->tmBreakChar = 0x20;
  metrics->tmItalic = face->italic() ? 1 : 0;
  metrics->tmUnderlined = face->underline() ? 1 : 0;
  return TRUE;
}

BOOL GetCharABCWidthsW(HDC hdc, UINT first, UINT last, ABC* widths) {
  const std::shared_ptr<CeFontFace> face = vsCeGdi_faceOf(hdc);
  if (face == nullptr) return FALSE;
  // Capping `last` at 0x10FFFF also keeps `c` from wrapping, which would never end the loop at
  // last = 0xFFFFFFFF; `widths` must hold last - first + 1 entries.
  if (widths == nullptr || last < first || last > 0x10FFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (UINT c = first; c <= last; ++c) {
    const std::shared_ptr<const CeGlyph> g = face->glyph(c);
    // A glyph with an empty mask has no ink and no bearing, so all its advance goes to C;
    // otherwise left 1, width 5 and advance 8 give A 1, B 5, C 2.
    const int ink = g->mask.empty() ? 0 : g->width;
    const int a = ink == 0 ? 0 : g->left;
    widths[c - first] = ABC{a, static_cast<UINT>(ink), g->advance - a - ink};
  }
  return TRUE;
}
