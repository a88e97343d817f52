// Text measuring and drawing (see text.h): texts decode to characters,
// characters take their glyphs' whole-pixel advances, and lines draw glyph
// masks on the DC's canvas within the clip.
#include "ce/gdi/text.h"

#include <algorithm>
#include <vector>

#include "ce/gdi/dc.h"
#include "ce/gdi/font_engine.h"

namespace {

// A decoded text: one code point per character (kCeMissingGlyph for an
// unpaired surrogate), the UTF-16 units it took, and whether it is
// underlined ("&x").
struct Text {
  // Parallel vectors with one entry per decoded character; `units` is 1, or 2 for a surrogate
  // pair, and counts only the character's own units, not a consumed '&'.
  std::vector<uint32_t> chars;
  std::vector<uint8_t> units;
  std::vector<uint8_t> underlined;
};

// UTF-16 high surrogates are 0xD800 to 0xDBFF and low ones are 0xDC00 to 0xDFFF.
bool isHigh(WCHAR u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(WCHAR u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Decodes; with `prefixes`, "&&" gives "&" and "&x" an underlined x.
Text decode(const WCHAR* text, size_t count, bool prefixes) {
  // With prefixes, a '&' before another character is dropped and marks that character underlined;
  // in "&&" the first is dropped and the second, read before the skip, is emitted plainly, so
  // "a&&b" gives a, &, b. A final '&' stays literal.
  Text t;
  bool underlineNext = false;
  for (size_t i = 0; i < count; ++i) {
    const WCHAR u = text[i];
    if (prefixes && u == u'&' && !underlineNext && i + 1 < count) {
      if (text[i + 1] != u'&') {
        underlineNext = true;
        continue;
      }
      ++i;
    }
    uint32_t c = u;
    uint8_t units = 1;
    if (isHigh(u) && i + 1 < count && isLow(text[i + 1])) {
      // A well-formed pair becomes one code point taking 2 units: 0xD835 0xDC00 gives 0x10000 +
      // (0x35 << 10) + 0 = 0x1D400.
      c = 0x10000 + ((static_cast<uint32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      units = 2;
      ++i;
    } else if (isHigh(u) || isLow(u)) {
      // An unpaired high or low surrogate becomes one missing-glyph character of one unit.
      c = kCeMissingGlyph;
    }
    t.chars.push_back(c);
    t.units.push_back(units);
    t.underlined.push_back(underlineNext ? 1 : 0);
    underlineNext = false;
  }
  return t;
}

// Copied out under the GDI lock so measuring and drawing work from a snapshot; the shared_ptr
// keeps the face alive after the lock is released.
struct DcText {
  std::shared_ptr<CeFontFace> face;
  COLORREF textColor, bkColor;
  int bkMode;
  UINT align;
};

// The DC's font and text attributes; false for a stale DC.
bool textOf(HDC hdc, DcText* out) {
  // The lock is recursive; a null face marks an unknown or stale handle, and then none of the DC's
  // other fields are read.
  std::lock_guard<std::recursive_mutex> guard(vsCeGdi_lock());
  out->face = vsCeGdi_faceOf(hdc);
  if (out->face == nullptr) return false;
  const CeDc* dc = vsCeGdi_dc(hdc);
  out->textColor = dc->textColor;
  out->bkColor = dc->bkColor;
  out->bkMode = dc->bkMode;
  out->align = dc->textAlign;
  return true;
}

bool badCount(const WCHAR* text, int64_t count) {
  // The count is 64-bit, so ExtTextOutW's UINT count and DrawTextW's scanned length compare
  // without wrapping: 1,000,000 stays 1,000,000 and fails the limit. A null text is allowed only
  // with a count of 0.
  if (count < 0 || count > kCeMaxTextUnits || (text == nullptr && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return true;
  }
  return false;
}

// The result is inverted when a and b do not overlap, and the pixel loops over it then run zero
// times.
RECT intersectRect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

RECT unite(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// Does no clipping: callers pass rectangles already intersected with the clip.
void fill(CeCanvas& canvas, const RECT& r, COLORREF color) {
  const uint32_t encoded = canvas.encode(color);
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x) canvas.put(x, y, encoded);
}

// Pixel coordinates beyond what a canvas can hold stay clamped here, so
// that sums of hostile positions and advances never overflow.
LONG clampCoordinate(int64_t v) {
  return static_cast<LONG>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30));
}

// One line of characters [begin, end) with its advances, cell top-left at
// (left, top).
struct Line {
  // Indices into the decoded Text's chars; width is the sum of their advances, kept in 64 bits.
  size_t begin, end;
  int64_t width;
};

// Each glyph is placed at pen + left and with its top `top` rows above the baseline; every nonzero
// mask byte is written in full ink, so edges are never blended. The pen moves by advances[i],
// which may come from dx rather than from the glyph.
void drawLine(CeCanvas& canvas, const RECT& clip, CeFontFace& face, const Text& t,
              const std::vector<int>& advances, const Line& line, int64_t left, int64_t top, COLORREF color) {
  const uint32_t ink = canvas.encode(color);
  const int64_t baseline = top + face.ascent();
  int64_t pen = left;
  for (size_t i = line.begin; i < line.end; ++i) {
    const std::shared_ptr<const CeGlyph> g = face.glyph(t.chars[i]);
    // The glyph's rows and columns within the clip.
    const int64_t x0 = pen + g->left, y0 = baseline - g->top;
    // With clip.left 4 and a glyph at x0 2, gx0 is 2, so the two columns left of the clip are
    // skipped; the matching bounds on the right and bottom keep every put inside the clip.
    const int64_t gx0 = std::max<int64_t>(0, clip.left - x0),
                  gx1 = std::min<int64_t>(g->width, clip.right - x0);
    const int64_t gy0 = std::max<int64_t>(0, clip.top - y0),
                  gy1 = std::min<int64_t>(g->height, clip.bottom - y0);
    for (int64_t gy = gy0; gy < gy1; ++gy)
      for (int64_t gx = gx0; gx < gx1; ++gx)
        if (g->mask[static_cast<size_t>(gy * g->width + gx)] != 0)
          canvas.put(static_cast<LONG>(x0 + gx), static_cast<LONG>(y0 + gy), ink);
    // The bar spans the character's whole advance, whether it comes from the face's own underline
    // or from a prefix "&", and is cut to the clip like the glyphs.
    if (face.underline() || t.underlined[i] != 0) {
      const int64_t y0 = baseline + face.underlineOffset();
      const RECT bar{clampCoordinate(pen), clampCoordinate(y0), clampCoordinate(pen + advances[i]),
                     clampCoordinate(y0 + face.underlineThickness())};
      const RECT r = intersectRect(bar, clip);
      for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) canvas.put(x, y, ink);
    }
    pen += advances[i];
  }
}

std::vector<int> advancesOf(CeFontFace& face, const Text& t) {
  std::vector<int> advances(t.chars.size());
  for (size_t i = 0; i < t.chars.size(); ++i) advances[i] = face.glyph(t.chars[i])->advance;
  return advances;
}

// Summed in 64 bits, so long runs of large advances cannot overflow int.
int64_t widthOf(const std::vector<int>& advances, size_t begin, size_t end) {
  int64_t width = 0;
  for (size_t i = begin; i < end; ++i) width += advances[i];
  return width;
}

// Breaks the text into lines: at CR, LF and CR LF unless single-line, and
// with `wrapWidth` >= 0 before a word that would pass it (or before a
// character, when one word alone passes it).
std::vector<Line> breakLines(const Text& t, const std::vector<int>& advances, bool singleLine,
                             int64_t wrapWidth) {
  // Each pass takes one paragraph, up to CR or LF, or the whole text when single-line. Characters
  // are taken greedily while the width stays within wrapWidth, always at least one so every line
  // makes progress: with advances of 5, a wrapWidth of 12 and "ab cd", a and b reach 10 and the
  // space would reach 15, so the line is "ab" and the next starts at c. An empty text still gives
  // one empty line.
  std::vector<Line> lines;
  const size_t n = t.chars.size();
  size_t start = 0;
  while (start <= n) {
    size_t end = start;
    if (singleLine)
      end = n;
    else
      while (end < n && t.chars[end] != u'\r' && t.chars[end] != u'\n') ++end;
    // Wrap [start, end).
    size_t lineStart = start;
    while (wrapWidth >= 0 && lineStart < end) {
      int64_t width = 0;
      size_t i = lineStart, lastSpace = SIZE_MAX;
      while (i < end && (width + advances[i] <= wrapWidth || i == lineStart)) {
        if (t.chars[i] == u' ') lastSpace = i;
        width += advances[i];
        ++i;
      }
      if (i == end) break;
      size_t cut = i, next = i;
      if (t.chars[i] == u' ') {
        cut = i;
        next = i;
      } else if (lastSpace != SIZE_MAX && lastSpace > lineStart) {
        cut = lastSpace;
        next = lastSpace;
      }
      while (cut > lineStart && t.chars[cut - 1] == u' ') --cut;
      while (next < end && t.chars[next] == u' ') ++next;
      lines.push_back(Line{lineStart, cut, widthOf(advances, lineStart, cut)});
      lineStart = next;
    }
    size_t lineEnd = end;
    if (wrapWidth >= 0)
      while (lineEnd > lineStart && t.chars[lineEnd - 1] == u' ') --lineEnd;
    lines.push_back(Line{lineStart, lineEnd, widthOf(advances, lineStart, lineEnd)});
    if (end >= n) break;
    // CR LF counts as one break, and a lone CR or LF counts as one.
    start = end + (t.chars[end] == u'\r' && end + 1 < n && t.chars[end + 1] == u'\n' ? 2 : 1);
    // A text ending in a break gets no empty line after it, while an empty paragraph between two
    // breaks still gives an empty line.
    if (start == n) break;
  }
  return lines;
}

}  // namespace

// Fit is counted in UTF-16 units up to the first character whose running total passes maxExtent,
// and later characters never count even if they would fit. Each unit's dx entry gets the running
// total after its character, so both units of a pair share one value. Without prefixes the units
// add up to count, so exactly count entries are written.
BOOL GetTextExtentExPointW(HDC hdc, const WCHAR* text, int count, int maxExtent, int* fit, int* dx,
                           SIZE* size) {
  DcText dcText;
  if (!textOf(hdc, &dcText) || badCount(text, count)) return FALSE;
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const Text t = decode(text, static_cast<size_t>(count), false);
  int64_t running = 0;
  int fitted = 0, unit = 0;
  bool fitting = true;
  for (size_t i = 0; i < t.chars.size(); ++i) {
    running += dcText.face->glyph(t.chars[i])->advance;
    fitting = fitting && running <= maxExtent;
    if (fitting) fitted += t.units[i];
    for (int k = 0; k < t.units[i]; ++k)
      if (dx != nullptr) dx[unit + k] = static_cast<int>(running);
    unit += t.units[i];
  }
  if (fit != nullptr) *fit = fitted;
  *size = SIZE{static_cast<LONG>(running), dcText.face->cell()};
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, const WCHAR* text, int count, SIZE* size) {
  // Only the size is wanted, so maxExtent 0 and null fit and dx are passed through.
  return GetTextExtentExPointW(hdc, text, count, 0, nullptr, nullptr, size);
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                 const int* dx) {
  DcText d;
  if (!textOf(hdc, &d) || badCount(text, count)) return FALSE;
  CeFontFace& face = *d.face;
  const Text t = decode(text, count, false);
  std::vector<int> advances = advancesOf(face, t);
  // dx is given per UTF-16 unit: a pair's two entries are summed into its single advance, which is
  // then clamped to ±2^20 (±1,048,576).
  if (dx != nullptr) {
    size_t unit = 0;
    for (size_t i = 0; i < t.chars.size(); ++i) {
      int64_t sum = 0;
      for (int k = 0; k < t.units[i]; ++k) sum += dx[unit++];
      advances[i] = static_cast<int>(std::clamp<int64_t>(sum, -(1 << 20), 1 << 20));
    }
  }
  const Line line{0, t.chars.size(), widthOf(advances, 0, t.chars.size())};
  int64_t left = x, top = y;
  // TA_CENTER includes TA_RIGHT's bit, so centring is tested first: a width of 30 at x 50 starts
  // at 35. Likewise TA_BASELINE includes TA_BOTTOM's bit; baseline alignment moves the top up by
  // the ascent, bottom alignment by a whole cell.
  if ((d.align & TA_CENTER) == TA_CENTER)
    left -= line.width / 2;
  else if ((d.align & TA_RIGHT) != 0)
    left -= line.width;
  if ((d.align & TA_BASELINE) == TA_BASELINE)
    top -= face.ascent();
  else if ((d.align & TA_BOTTOM) != 0)
    top -= face.cell();
  const RECT cells{clampCoordinate(left), clampCoordinate(top), clampCoordinate(left + line.width),
                   clampCoordinate(top + face.cell())};
  // A rectangle given without ETO_CLIPPED or ETO_OPAQUE only widens the area handed to
  // vsCeGdi_draw.
  const bool clipped = rect != nullptr && (options & ETO_CLIPPED) != 0;
  const bool opaqueRect = rect != nullptr && (options & ETO_OPAQUE) != 0;
  RECT touched = rect != nullptr ? unite(cells, *rect) : cells;
  // Glyphs may reach beyond their cells (italic, bold).
  touched = RECT{clampCoordinate(int64_t{touched.left} - face.cell()), touched.top,
                 clampCoordinate(int64_t{touched.right} + face.cell()), touched.bottom};
  // The callback paints the ETO_OPAQUE rectangle first, then, in opaque mode, the cells within the
  // limit, then the glyphs on top; the limit narrows the given clip to the rectangle only with
  // ETO_CLIPPED.
  const bool drawn = vsCeGdi_draw(hdc, touched, [&](CeCanvas& canvas, const RECT& clip) {
    const RECT limit = clipped ? intersectRect(clip, *rect) : clip;
    if (opaqueRect) fill(canvas, intersectRect(clip, *rect), d.bkColor);
    if (d.bkMode == OPAQUE) fill(canvas, intersectRect(limit, cells), d.bkColor);
    drawLine(canvas, limit, face, t, advances, line, left, top, d.textColor);
  });
  return drawn ? TRUE : FALSE;
}

int DrawTextW(HDC hdc, const WCHAR* text, int count, RECT* rect, UINT format) {
  DcText d;
  if (!textOf(hdc, &d)) return 0;
  int64_t n = count;
  // With count -1 the length is found by scanning for NUL, stopping after kCeMaxTextUnits + 1
  // units, so an over-long text fails the limit without being read to its end; -1 with a null text
  // stays -1 and fails.
  if (count == -1 && text != nullptr) {
    n = 0;
    while (n <= kCeMaxTextUnits && text[n] != 0) ++n;
  }
  if (badCount(text, n)) return 0;
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  CeFontFace& face = *d.face;
  const Text t = decode(text, static_cast<size_t>(n), (format & DT_NOPREFIX) == 0);
  const std::vector<int> advances = advancesOf(face, t);
  const bool singleLine = (format & DT_SINGLELINE) != 0;
  // 64-bit, so right minus left cannot overflow for a very wide box.
  const int64_t boxWidth = int64_t{rect->right} - rect->left;
  // Wrapping uses the box width, never below 0, only for multi-line text with DT_WORDBREAK; -1
  // turns wrapping off.
  const std::vector<Line> lines =
      breakLines(t, advances, singleLine,
                 !singleLine && (format & DT_WORDBREAK) != 0 ? std::max<int64_t>(boxWidth, 0) : -1);
  // Every line, including any that falls below the box, adds a full cell to the returned height.
  const int64_t height = static_cast<int64_t>(lines.size()) * face.cell();
  // DT_CALCRECT draws nothing and moves only right and bottom, to the widest line and the total
  // height.
  if ((format & DT_CALCRECT) != 0) {
    int64_t widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    rect->right = clampCoordinate(rect->left + widest);
    rect->bottom = clampCoordinate(rect->top + height);
    return static_cast<int>(std::min<int64_t>(height, 1 << 30));
  }
  int64_t top = rect->top;
  // Vertical placement applies only to single-line text: DT_VCENTER in a 40-row box with a 14-row
  // cell starts 13 rows down.
  if (singleLine && (format & DT_VCENTER) != 0)
    top += (int64_t{rect->bottom} - rect->top - face.cell()) / 2;
  else if (singleLine && (format & DT_BOTTOM) != 0)
    top = int64_t{rect->bottom} - face.cell();
  const RECT box = *rect;
  // Drawing is limited to the box; each line is aligned on its own, with DT_CENTER halving the
  // leftover width and DT_RIGHT pushing the line to the right edge, and in opaque mode its cells
  // are filled before its glyphs.
  const bool drawn = vsCeGdi_draw(hdc, box, [&](CeCanvas& canvas, const RECT& clip) {
    const RECT limit = intersectRect(clip, box);
    int64_t lineTop = top;
    for (const Line& line : lines) {
      int64_t left = box.left;
      if ((format & DT_CENTER) != 0)
        left += (boxWidth - line.width) / 2;
      else if ((format & DT_RIGHT) != 0)
        left = box.right - line.width;
      if (d.bkMode == OPAQUE)
        fill(canvas,
             intersectRect(limit,
                           RECT{clampCoordinate(left), clampCoordinate(lineTop),
                                clampCoordinate(left + line.width), clampCoordinate(lineTop + face.cell())}),
             d.bkColor);
      drawLine(canvas, limit, face, t, advances, line, left, lineTop, d.textColor);
      lineTop += face.cell();
    }
  });
  // A failed draw returns 0; otherwise the height is returned, capped at 2^30 as in DT_CALCRECT.
  return drawn ? static_cast<int>(std::min<int64_t>(height, 1 << 30)) : 0;
}
