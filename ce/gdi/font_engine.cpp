// The font engine (see font_engine.h): fontconfig finds the face files once
// and each file opens once as a FreeType face; each CeFontFace holds a size
// of its face (at once) and of the fallbacks (when a character first needs
// them), activated before each glyph, and caches its glyphs.
#include "ce/gdi/font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <mutex>
#include <unordered_map>

namespace {

// The faces, by role; each a file found by fontconfig, or empty.
enum Role { kTahoma, kTahomaBold, kSerif, kSerifBold, kGothic, kDejaVu, kRoles };

// A role's lookup: the family and weight asked of fontconfig, and the file found, empty when
// fontconfig offered something else.
struct FaceFile {
  const char* family;
  bool bold;
  std::string path;
};

// The most faces kept for sharing; more start the set afresh.
constexpr size_t kSharedFaces = 32;

// `lock` guards the FreeType faces, the shared-face table and every face's glyph cache.
struct Engine {
  std::mutex lock;
  FT_Face opened[kRoles] = {};  // each file opened once, when first needed
  // Marks a role whose file is missing or would not open, so it is never tried again.
  bool failed[kRoles] = {};
  std::unordered_map<std::string, std::shared_ptr<CeFontFace>> faces;
  FT_Library library = nullptr;
  FaceFile files[kRoles] = {{"Tahoma", false, {}},           {"Tahoma", true, {}},
                            {"Liberation Serif", false, {}}, {"Liberation Serif", true, {}},
                            {"VL PGothic", false, {}},       {"DejaVu Sans", false, {}}};
};

// The file fontconfig gives for the family, when the family it matched is
// that one (and bold when asked).
std::string findFile(FcConfig* config, const char* family, bool bold) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  std::string path;
  FcChar8* matched = nullptr;
  FcChar8* file = nullptr;
  int weight = 0;
  // The path is kept only for the same family, ignoring case, at the boldness asked for; so a
  // missing Tahoma Bold file leaves its path empty, and open() emboldens regular Tahoma instead.
  if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
      FcStrCmpIgnoreCase(matched, reinterpret_cast<const FcChar8*>(family)) == 0 &&
      FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
      FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch &&
      (weight >= FC_WEIGHT_BOLD) == bold)
    path = reinterpret_cast<const char*>(file);
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return path;
}

Engine& engine() {
  static Engine* made = [] {
    auto* e = new Engine;
    FT_Init_FreeType(&e->library);
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config != nullptr) {
      // The Tahoma directory is added before the lookups so findFile can match it; only the paths
      // outlive the configuration, and without one every path stays empty.
      FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(VS_TAHOMA_DIR));
      for (FaceFile& f : e->files) f.path = findFile(config, f.family, f.bold);
      FcConfigDestroy(config);
    }
    return e;
  }();
  return *made;
}

// The engine's face of a role, opened on first use (lock held); null when
// it has no file or the file does not open.
FT_Face faceOf(Role role) {
  Engine& e = engine();
  if (e.opened[role] == nullptr && !e.failed[role]) {
    const std::string& path = e.files[role].path;
    if (path.empty() || FT_New_Face(e.library, path.c_str(), 0, &e.opened[role]) != 0) {
      e.opened[role] = nullptr;
      e.failed[role] = true;
    }
  }
  return e.opened[role];
}

struct Scale {
  int ppem;
  int span;  // winAscent + winDescent, font units
  int winAscent;
};

// Units per em 2048, winAscent 1800 and winDescent 600 give span 2400, so cell 14 gives ppem
// round(14 * 2048 / 2400) = 12, and cell -12 gives 12 directly. Without OS/2, the hhea ascender
// and (negative) descender stand in; an empty span becomes one em, with four fifths above the
// baseline.
Scale scaleOf(FT_Face face, int cell) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  int ascent = os2 != nullptr ? os2->usWinAscent : face->ascender;
  int span = os2 != nullptr ? os2->usWinAscent + os2->usWinDescent : face->ascender - face->descender;
  if (span <= 0) {
    span = face->units_per_EM > 0 ? face->units_per_EM : 1;
    ascent = span * 4 / 5;
  }
  const int upem = face->units_per_EM > 0 ? face->units_per_EM : span;
  const int ppem = cell > 0 ? static_cast<int>(std::lround(static_cast<double>(cell) * upem / span)) : -cell;
  return Scale{ppem < 1 ? 1 : ppem, span, ascent};
}

int roundScaled(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// Sources use the engine's FT_Face objects, which are shared with every other face of the same
// roles, so each source keeps its own FT_Size.
struct CeFontFace::Impl {
  // A face file at this font's size: an FT_Size of the engine's face.
  struct Source {
    Role role;
    FT_Face face = nullptr;  // the engine's; null until ready()
    FT_Size size = nullptr;
    bool failed = false;
    bool embolden = false;
  };
  Source sources[3];  // the face, then the fallbacks
  int cell = 0;
  bool italic = false;
  bool bold = false;
  std::unordered_map<uint32_t, std::shared_ptr<const CeGlyph>> glyphs;

  // Runs under the engine lock, taken by ~CeFontFace.
  ~Impl() {
    for (Source& s : sources)
      if (s.size != nullptr) FT_Done_Size(s.size);
  }

  // Sizes a source and makes its size the face's active one (engine lock
  // held); false when the face cannot be opened.
  bool ready(Source& s) {
    // The pixel size is set after the new size is activated, so it lands on this face's size; each
    // source's ppem comes from its own metrics and the same cell, so fallbacks fill the cell too.
    if (s.size == nullptr && !s.failed) {
      s.face = faceOf(s.role);
      if (s.face == nullptr || FT_New_Size(s.face, &s.size) != 0) {
        s.size = nullptr;
        s.failed = true;
      } else {
        FT_Activate_Size(s.size);
        FT_Set_Pixel_Sizes(s.face, 0, static_cast<FT_UInt>(scaleOf(s.face, cell).ppem));
      }
    }
    if (s.size == nullptr) return false;
    // Size and transform are set on every call, since another face may have changed the shared
    // FT_Face in the meantime. The shear is 16.16 fixed point (0x10000 = 1.0): x moves by 0.2 of
    // y.
    FT_Activate_Size(s.size);
    FT_Matrix shear{0x10000, static_cast<FT_Fixed>(0.2 * 0x10000), 0, 0x10000};
    FT_Set_Transform(s.face, italic ? &shear : nullptr, nullptr);
    return true;
  }

  std::shared_ptr<const CeGlyph> render(Source& s, FT_UInt index) {
    auto glyph = std::make_shared<CeGlyph>();
    FT_Int32 flags = FT_LOAD_TARGET_MONO;
    if (italic || bold) flags |= FT_LOAD_NO_BITMAP;
    // A glyph that fails to load comes back zeroed: no ink, no advance.
    if (FT_Load_Glyph(s.face, index, flags) != 0) return glyph;
    FT_GlyphSlot slot = s.face->glyph;
    if (s.embolden) FT_GlyphSlot_Embolden(slot);
    // The advance is 26.6 fixed point rounded to whole pixels: 450 gives (450 + 32) >> 6 = 7;
    // emboldening comes first, so it widens the advance.
    glyph->advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
      return glyph;
    const FT_Bitmap& b = slot->bitmap;
    glyph->left = slot->bitmap_left;
    glyph->top = slot->bitmap_top;
    glyph->width = static_cast<int>(b.width);
    glyph->height = static_cast<int>(b.rows);
    glyph->mask.assign(static_cast<size_t>(b.width) * b.rows, 0);
    for (unsigned y = 0; y < b.rows; ++y) {
      const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
      for (unsigned x = 0; x < b.width; ++x) {
        bool ink = false;
        // Mono rows pack eight pixels a byte, leftmost in the top bit; gray pixels are ink from
        // 128 up; other modes leave the mask clear.
        if (b.pixel_mode == FT_PIXEL_MODE_MONO)
          ink = (row[x >> 3] >> (7 - (x & 7)) & 1) != 0;
        else if (b.pixel_mode == FT_PIXEL_MODE_GRAY)
          ink = row[x] >= 128;
        glyph->mask[static_cast<size_t>(y) * b.width + x] = ink ? 1 : 0;
      }
    }
    return glyph;
  }
};

CeFontFace::CeFontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CeFontFace::~CeFontFace() {
  // Impl's destructor frees sizes of shared faces, so it needs the lock; the mutex is not
  // recursive, so no face may be destroyed by a thread already holding it.
  std::lock_guard<std::mutex> guard(engine().lock);
  impl_.reset();
}

std::shared_ptr<CeFontFace> CeFontFace::open(const CeFontRequest& request) {
  Engine& e = engine();
  std::unique_lock<std::mutex> guard(e.lock);
  std::u16string name;
  // Only ASCII capitals are lowered, and only "times new roman" picks the serif face.
  for (char16_t c : request.face)
    name.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c);
  const bool serif = name == u"times new roman";
  // Faces are shared between fonts asking for the same thing.
  const std::string key = std::to_string(serif) + "," + std::to_string(request.cell) + "," +
                          std::to_string(request.bold) + std::to_string(request.italic) +
                          std::to_string(request.underline);
  // Bold Tahoma on a 14-pixel cell has the key "0,14,100"; every name but Times New Roman shares
  // Tahoma's keys.
  if (auto it = e.faces.find(key); it != e.faces.end()) return it->second;
  // At 32 faces all are dropped at once; fonts holding a face keep it alive.
  if (e.faces.size() >= kSharedFaces) {
    // Released outside the lock: a face's destructor takes it.
    std::unordered_map<std::string, std::shared_ptr<CeFontFace>> dropped;
    dropped.swap(e.faces);
    guard.unlock();
    dropped.clear();
    guard.lock();
  }
  const Role regular = serif ? kSerif : kTahoma;
  const Role boldFile = serif ? kSerifBold : kTahomaBold;
  auto impl = std::make_unique<Impl>();
  // A bold request takes the bold file when one was found and emboldens only without it; the
  // fallbacks always embolden for bold.
  const bool haveBold = request.bold && !e.files[boldFile].path.empty();
  impl->sources[0].role = haveBold ? boldFile : regular;
  impl->sources[0].embolden = request.bold && !haveBold;
  impl->sources[1].role = kGothic;
  impl->sources[1].embolden = request.bold;
  impl->sources[2].role = kDejaVu;
  impl->sources[2].embolden = request.bold;
  impl->italic = request.italic;
  impl->bold = request.bold;

  // The cell comes from the primary face's own metrics.
  FT_Face face = faceOf(impl->sources[0].role);
  if (face == nullptr) return nullptr;
  const Scale scale = scaleOf(face, request.cell);
  int cell = request.cell;
  // An em height gives the cell from the ppem: -12 with span 2400 and 2048 units per em gives
  // round(12 * 2400 / 2048) = 14.
  if (cell <= 0) {
    cell = roundScaled(static_cast<double>(scale.ppem) * scale.span / face->units_per_EM);
    if (cell < 1) cell = 1;
  }
  impl->cell = cell;
  if (!impl->ready(impl->sources[0])) return nullptr;

  std::shared_ptr<CeFontFace> made(new CeFontFace(std::move(impl)));
  // Heights scale by cell over span, widths by ppem over units per em.
  const double perUnit = static_cast<double>(cell) / scale.span;
  const double pixelsPerUnit = static_cast<double>(scale.ppem) / face->units_per_EM;
  made->cell_ = cell;
  // winAscent 1800, span 2400 and cell 14 give ascent round(10.5) = 11 and descent 3.
  made->ascent_ = roundScaled(scale.winAscent * perUnit);
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  if (hhea != nullptr) {
    // An hhea ascender of 1900, descender of -500 and gap of 100 exceed span 2400 by 100 units:
    // round(100 * 14 / 2400) = 1 pixel of leading.
    const int beyond = hhea->Ascender - hhea->Descender + hhea->Line_Gap - scale.span;
    made->externalLeading_ = beyond > 0 ? roundScaled(beyond * perUnit) : 0;
  }
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  made->averageWidth_ =
      roundScaled((os2 != nullptr ? os2->xAvgCharWidth : face->max_advance_width / 2) * pixelsPerUnit);
  made->maxWidth_ = roundScaled(face->max_advance_width * pixelsPerUnit);
  made->bold_ = request.bold;
  made->italic_ = request.italic;
  made->underline_ = request.underline;
  int thickness = roundScaled(face->underline_thickness * pixelsPerUnit);
  thickness = thickness < 1 ? 1 : thickness;
  // underline_position is negative below the baseline, so its negation less half the thickness is
  // the top row's depth; the offset is then raised to fit the descent and kept at or below the
  // baseline.
  int offset = roundScaled(-face->underline_position * pixelsPerUnit - thickness / 2.0);
  const int descent = cell - made->ascent_;
  if (offset + thickness > descent) offset = descent - thickness;
  made->underlineOffset_ = offset < 0 ? 0 : offset;
  made->underlineThickness_ = thickness;
  e.faces.emplace(key, made);
  return made;
}

std::shared_ptr<const CeGlyph> CeFontFace::glyph(uint32_t codePoint) {
  std::lock_guard<std::mutex> guard(engine().lock);
  Impl& impl = *impl_;
  if (auto it = impl.glyphs.find(codePoint); it != impl.glyphs.end()) return it->second;
  // A bounded cache: texts of many distinct characters start it afresh.
  if (impl.glyphs.size() >= 2048) impl.glyphs.clear();
  std::shared_ptr<const CeGlyph> made;
  if (codePoint != kCeMissingGlyph) {
    for (Impl::Source& s : impl.sources) {
      if (!impl.ready(s)) continue;
      // The first source that maps the character renders it, even when rendering fails; later
      // fallbacks are not tried.
      if (const FT_UInt index = FT_Get_Char_Index(s.face, codePoint); index != 0) {
        made = impl.render(s, index);
        break;
      }
    }
  }
  // For an unmapped character, the primary face's glyph 0; an empty glyph when even the primary
  // face cannot be sized.
  if (made == nullptr && impl.ready(impl.sources[0])) made = impl.render(impl.sources[0], 0);
  if (made == nullptr) made = std::make_shared<CeGlyph>();
  // Missing characters are cached too, so each is searched for once until the cache empties at
  // 2048 entries; glyphs already handed out stay valid through their shared pointers.
  impl.glyphs.emplace(codePoint, made);
  return made;
}

std::string vsCeFont_describe() {
  Engine& e = engine();
  std::lock_guard<std::mutex> guard(e.lock);
  std::string text;
  for (const FaceFile& f : e.files)
    text +=
        std::string(f.family) + (f.bold ? " Bold" : "") + ": " + (f.path.empty() ? "(none)" : f.path) + "\n";
  FT_Int major, minor, patch;
  FT_Library_Version(e.library, &major, &minor, &patch);
  const int fc = FcGetVersion();
  text +=
      "FreeType " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + "\n";
  // FcGetVersion is major * 10000 + minor * 100 + revision: 21401 reads 2.14.1.
  text += "fontconfig " + std::to_string(fc / 10000) + "." + std::to_string(fc / 100 % 100) + "." +
          std::to_string(fc % 100) + "\n";
  return text;
}
