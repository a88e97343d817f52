// The font engine: faces found through fontconfig, glyphs rendered by
// FreeType as whole-pixel monochrome masks, and the cell metrics GDI
// derives from a face.
//
// Faces: "Tahoma" is the Tahoma of Debian's Wine fonts (regular and bold),
// whose directory the build found and the engine adds to fontconfig;
// "Times New Roman" is "Liberation Serif"; any other name is Tahoma. A
// character the face lacks comes from "VL PGothic", then "DejaVu Sans",
// scaled to the same cell and drawn on the same baseline, else the face's
// missing-glyph box (glyph 0).
//
// Metrics: the face is scaled so that its OS/2 winAscent + winDescent span
// the cell:
//
//   ppem    = round(cell * unitsPerEm / (winAscent + winDescent))
//   ascent  = round(winAscent * cell / (winAscent + winDescent))
//   descent = cell - ascent
//   external leading = max(0, scaled hhea line span beyond that span)
//
// Bold (weight >= 600) takes the face's bold file, or emboldens the outline
// where there is none; italic shears the outline by 0.2. Glyphs come from
// FreeType's hinted monochrome target; regular upright text takes the
// face's embedded 1-bit strikes where it has them. Bold text always draws
// outlines: Wine's Tahoma Bold carries strikes (13 and 16 pixels per em)
// with the regular face's advances. Advances are whole pixels.
//
// Thread-safe: one lock guards FreeType and the glyph caches.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A rendered glyph: a width x height mask (1: ink), its top-left corner
// `left` pixels right of the pen and `top` pixels above the baseline.
struct CeGlyph {
  int left, top;
  int width, height;
  int advance;
  std::vector<uint8_t> mask;
};

// What a font asks for; `cell` > 0 is the cell height, else `-cell` the em
// height.
struct CeFontRequest {
  std::u16string face;
  int cell;
  bool bold;
  bool italic;
  bool underline;
};

class CeFontFace {
 public:
  // The face sized for the request, shared with earlier fonts of the same
  // request; null when no face file can be opened.
  static std::shared_ptr<CeFontFace> open(const CeFontRequest& request);
  ~CeFontFace();
  CeFontFace(const CeFontFace&) = delete;
  CeFontFace& operator=(const CeFontFace&) = delete;

  int cell() const { return cell_; }
  int ascent() const { return ascent_; }
  int descent() const { return cell_ - ascent_; }
  int externalLeading() const { return externalLeading_; }
  int averageWidth() const { return averageWidth_; }
  int maxWidth() const { return maxWidth_; }
  bool bold() const { return bold_; }
  bool italic() const { return italic_; }
  bool underline() const { return underline_; }
  // The underline's top row below the baseline and its thickness.
  int underlineOffset() const { return underlineOffset_; }
  int underlineThickness() const { return underlineThickness_; }

  // The glyph of a code point (0xFFFFFFFF: the missing-glyph box).
  std::shared_ptr<const CeGlyph> glyph(uint32_t codePoint);

  struct Impl;

 private:
  explicit CeFontFace(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  int cell_ = 0, ascent_ = 0, externalLeading_ = 0, averageWidth_ = 0, maxWidth_ = 0;
  bool bold_ = false, italic_ = false, underline_ = false;
  int underlineOffset_ = 0, underlineThickness_ = 1;
};

// The code point that draws the missing-glyph box.
constexpr uint32_t kCeMissingGlyph = 0xFFFFFFFFu;

// The face files the engine uses, one "name: path" line each, and the
// FreeType and fontconfig versions (for test logs).
std::string vsCeFont_describe();
