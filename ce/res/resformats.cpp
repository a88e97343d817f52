// The resource kinds' readers (see resformats.h): a cursor over the entry's
// bytes that fails, and stays failed, on any read past the end.
#include "ce/res/resformats.h"

namespace {

// Every read checks its length first and yields 0 once the cursor has failed, so a caller can read
// a whole structure and test ok() once at the end.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool ok() const { return ok_; }
  size_t at() const { return at_; }
  bool has(size_t n) {
    // Comparing against `size_ - at_` cannot overflow, because `at_` never passes `size_`; one
    // failed check keeps `ok_` false for good.
    if (!ok_ || n > size_ - at_) ok_ = false;
    return ok_;
  }
  uint16_t u16() {
    if (!has(2)) return 0;
    const uint16_t v = static_cast<uint16_t>(data_[at_] | data_[at_ + 1] << 8);
    at_ += 2;
    return v;
  }
  uint32_t u32() {
    // The low half is read in its own statement so that the two reads happen in order.
    const uint32_t low = u16();
    return low | static_cast<uint32_t>(u16()) << 16;
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  uint8_t u8() {
    if (!has(1)) return 0;
    return data_[at_++];
  }
  void skip(size_t n) {
    if (has(n)) at_ += n;
  }
  // Pads to a multiple of 4 from the start of `data`: at 6 it skips 2, at 8 it skips 0.
  void align4() { skip((4 - at_ % 4) % 4); }
  // Units up to a terminator, which must lie inside.
  std::u16string text() {
    std::u16string out;
    // With no terminator the read fails and the loop ends; the partial text comes back, but ok()
    // is false.
    for (uint16_t c; ok_ && (c = u16()) != 0;) out.push_back(static_cast<char16_t>(c));
    return out;
  }
  // A menu, class or text field: 0 (none), 0xFFFF and an ordinal, or text.
  void nameOrOrdinal(uint16_t* ordinal, std::u16string* name) {
    *ordinal = 0;
    if (!has(2)) return;
    // Peeks without advancing. Text, or a 0 unit, is consumed by text(); a 0 gives an empty name
    // and leaves ordinal at 0.
    const uint16_t first = static_cast<uint16_t>(data_[at_] | data_[at_ + 1] << 8);
    if (first == 0xFFFF) {
      at_ += 2;
      *ordinal = u16();
    } else {
      *name = text();
    }
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Reads items until one carries MF_END; data that ends first fails. Level 1 is the top. A popup on
// level 9 or deeper fails, so items on level 9 can only be plain items.
bool readMenuLevel(Reader& r, int depth, std::vector<CeMenuItem>* items) {
  for (;;) {
    CeMenuItem item{};
    const uint16_t flags = r.u16();
    item.flags = static_cast<uint16_t>(flags & ~kCeMenuEnd);
    // A popup has no id field, so its id stays 0.
    if ((flags & kCeMenuPopup) == 0) item.id = r.u16();
    item.text = r.text();
    if (!r.ok()) return false;
    if ((flags & kCeMenuPopup) != 0) {
      if (depth > kCeMaxMenuDepth || !readMenuLevel(r, depth + 1, &item.items)) return false;
    }
    items->push_back(std::move(item));
    if ((flags & kCeMenuEnd) != 0) return true;
  }
}

// A DIB's header and palette; the row stride of `bitCount` pixels.
struct DibHeader {
  int32_t width, height;
  bool bottomUp;
  int bitCount;
  std::vector<uint32_t> palette;
};

bool readDibHeader(Reader& r, bool icon, DibHeader* h) {
  const uint32_t headerSize = r.u32();
  h->width = static_cast<int32_t>(r.u32());
  int32_t height = static_cast<int32_t>(r.u32());
  const uint16_t planes = r.u16();
  h->bitCount = r.u16();
  const uint32_t compression = r.u32();
  // These are the BITMAPINFOHEADER fields that are not used, then biClrUsed, then biClrImportant.
  r.skip(12);
  const uint32_t used = r.u32();
  r.skip(4);
  if (!r.ok() || headerSize != 40 || planes != 1 || compression != 0) return false;
  if (icon) {
    // An icon's height counts both the colour rows and the mask rows, and must be positive: 64
    // gives 32 image rows.
    if (height <= 0 || height % 2 != 0 || (h->bitCount != 4 && h->bitCount != 8 && h->bitCount != 32))
      return false;
    height /= 2;
  } else if (h->bitCount != 1 && h->bitCount != 4 && h->bitCount != 8 && h->bitCount != 24) {
    return false;
  }
  h->bottomUp = height > 0;
  // A negative height means top-down rows. INT32_MIN cannot be negated, so it becomes 0, which the
  // check below rejects.
  h->height = height > 0 ? height : (height == INT32_MIN ? 0 : -height);
  if (h->width <= 0 || h->width > kCeMaxResImageSide || h->height <= 0 || h->height > kCeMaxResImageSide)
    return false;
  if (h->bitCount <= 8) {
    // A used-count of 0 means a full palette, for example 256 entries at 8 bpp. Each dword is
    // stored B, G, R, x, so masking off the top byte leaves 0x00RRGGBB.
    const uint32_t colors = used != 0 ? used : 1u << h->bitCount;
    if (colors > 1u << h->bitCount) return false;
    for (uint32_t i = 0; i < colors; ++i) h->palette.push_back(r.u32() & 0x00FFFFFF);
  }
  return r.ok();
}

uint32_t strideOf(int width, int bitCount) {
  // Rows are padded to 32 bits. For example, width 10 at 4 bpp gives 40 bits, then (40+31)/32*4 =
  // 8 bytes.
  return (static_cast<uint32_t>(width) * static_cast<uint32_t>(bitCount) + 31) / 32 * 4;
}

// The colour rows into image->pixels (top row first).
bool readPixels(Reader& r, const uint8_t* data, const DibHeader& h, CeImage* image) {
  const uint32_t stride = strideOf(h.width, h.bitCount);
  const size_t start = r.at();
  // Checks that all the rows are present before they are indexed straight from `data`. Sides of at
  // most 256 keep the product small.
  r.skip(static_cast<size_t>(stride) * static_cast<size_t>(h.height));
  if (!r.ok()) return false;
  image->width = h.width;
  image->height = h.height;
  image->pixels.assign(static_cast<size_t>(h.width) * static_cast<size_t>(h.height), 0);
  for (int row = 0; row < h.height; ++row) {
    const uint8_t* line = data + start + static_cast<size_t>(row) * stride;
    // In a bottom-up DIB the first stored row is the bottom one.
    const int y = h.bottomUp ? h.height - 1 - row : row;
    for (int x = 0; x < h.width; ++x) {
      uint32_t color;
      if (h.bitCount == 24 || h.bitCount == 32) {
        const uint8_t* p = line + static_cast<size_t>(x) * static_cast<size_t>(h.bitCount / 8);
        // The bytes are stored B, G, R, which gives 0x00RRGGBB; the fourth byte of a 32-bpp pixel
        // is ignored.
        color = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                static_cast<uint32_t>(p[2]) << 16;
      } else {
        const uint32_t bit = static_cast<uint32_t>(x) * static_cast<uint32_t>(h.bitCount);
        // The most significant bits come first. At 4 bpp, x = 3 gives bit 12: byte 1, shift 8-4-4
        // = 0, so the low nibble.
        const uint32_t index = (line[bit / 8] >> (8 - h.bitCount - bit % 8)) & ((1u << h.bitCount) - 1);
        // A short palette from a small used-count can leave index values with no colour.
        if (index >= h.palette.size()) return false;
        color = h.palette[index];
      }
      image->pixels[static_cast<size_t>(y) * static_cast<size_t>(h.width) + static_cast<size_t>(x)] = color;
    }
  }
  return true;
}

}  // namespace

bool vsCeRes_readMenu(const uint8_t* data, size_t size, std::vector<CeMenuItem>* top) {
  Reader r(data, size);
  const uint16_t version = r.u16();
  const uint16_t headerBytes = r.u16();
  r.skip(headerBytes);
  top->clear();
  // `top` is cleared even when the version or the items then fail.
  return r.ok() && version == 0 && readMenuLevel(r, 1, top);
}

bool vsCeRes_readDialog(const uint8_t* data, size_t size, CeDialogTemplate* dialog) {
  Reader r(data, size);
  // The template is built in `d`, so `*dialog` is unchanged when reading fails.
  CeDialogTemplate d{};
  d.style = r.u32();
  d.exStyle = r.u32();
  const uint16_t count = r.u16();
  d.x = r.i16();
  d.y = r.i16();
  d.cx = r.i16();
  d.cy = r.i16();
  uint16_t ordinal;
  std::u16string ignored;
  r.nameOrOrdinal(&ordinal, &ignored);  // a menu: dialogs here have none shown
  r.nameOrOrdinal(&ordinal, &ignored);  // a class: always "Dialog" here
  d.caption = r.text();
  if ((d.style & kCeDialogSetFont) != 0) {
    d.hasFont = true;
    d.pointSize = r.u16();
    d.face = r.text();
  }
  // Stops early on a failed read; the check below then refuses the whole template.
  for (uint16_t i = 0; i < count && r.ok(); ++i) {
    // Alignment is counted from the start of the template's data.
    r.align4();
    CeDialogItem item{};
    item.style = r.u32();
    item.exStyle = r.u32();
    item.x = r.i16();
    item.y = r.i16();
    item.cx = r.i16();
    item.cy = r.i16();
    item.id = r.u16();
    r.nameOrOrdinal(&item.classAtom, &item.className);
    uint16_t textOrdinal;
    // A text ordinal is read past and not kept.
    r.nameOrOrdinal(&textOrdinal, &item.text);
    // Creation data is a byte count followed by that many bytes, which are skipped.
    r.skip(r.u16());
    d.items.push_back(std::move(item));
  }
  if (!r.ok()) return false;
  *dialog = std::move(d);
  return true;
}

bool vsCeRes_readGroupIcon(const uint8_t* data, size_t size, std::vector<CeGroupIconEntry>* entries) {
  Reader r(data, size);
  const uint16_t reserved = r.u16();
  const uint16_t type = r.u16();
  const uint16_t count = r.u16();
  // A count of 0 is refused. Entries are checked only at the end, so on false `entries` may hold
  // the ones already read.
  if (!r.ok() || reserved != 0 || type != 1 || count == 0) return false;
  entries->clear();
  for (uint16_t i = 0; i < count; ++i) {
    CeGroupIconEntry e{};
    const uint8_t w = r.u8();
    const uint8_t h = r.u8();
    // A stored width or height byte of 0 becomes 256.
    e.width = w == 0 ? 256 : w;
    e.height = h == 0 ? 256 : h;
    r.skip(4);  // colours, reserved, planes
    e.bitCount = r.u16();
    r.skip(4);  // bytes
    e.iconId = r.u16();
    entries->push_back(e);
  }
  return r.ok();
}

bool vsCeRes_readIcon(const uint8_t* data, size_t size, CeImage* image) {
  Reader r(data, size);
  DibHeader h{};
  CeImage out;
  // readPixels leaves the reader just past the colour rows, where the mask begins.
  if (!readDibHeader(r, true, &h) || !readPixels(r, data, h, &out)) return false;
  // One bit per pixel, padded to 32 bits: width 32 gives 4 bytes per row.
  const uint32_t maskStride = strideOf(h.width, 1);
  const size_t start = r.at();
  r.skip(static_cast<size_t>(maskStride) * static_cast<size_t>(h.height));
  if (!r.ok()) return false;
  out.mask.assign(out.pixels.size(), 0);
  for (int row = 0; row < h.height; ++row) {
    const uint8_t* line = data + start + static_cast<size_t>(row) * maskStride;
    // Icon heights are always positive, so mask rows are always bottom-up.
    const int y = h.height - 1 - row;
    for (int x = 0; x < h.width; ++x)
      out.mask[static_cast<size_t>(y) * static_cast<size_t>(h.width) + static_cast<size_t>(x)] =
          (line[x / 8] >> (7 - x % 8)) & 1;
  }
  *image = std::move(out);
  return true;
}

bool vsCeRes_readBitmap(const uint8_t* data, size_t size, CeImage* image) {
  Reader r(data, size);
  DibHeader h{};
  CeImage out;
  if (!readDibHeader(r, false, &h) || !readPixels(r, data, h, &out)) return false;
  *image = std::move(out);
  return true;
}
