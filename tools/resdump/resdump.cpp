// resdump: the entries of a resource image, as the program's look-ups see
// them: each entry's type, id, language and size; the strings of a string
// block as UTF-8 (escaped where not printable); menus, dialogs, icon groups,
// icons and bitmaps decoded by the layer's readers (an image as a key of its
// colours and one letter a pixel, '.' where transparent); other data as
// 16-bit words.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ce/res/resformats.h"
#include "ce/res/resimage.h"

namespace {

constexpr const char* kUsage = "usage: resdump IMAGE\n";

// Encodes one code point as one to four UTF-8 bytes, chosen by its range. For example, U+00E9 is
// below 0x800, so it becomes 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9. The four-byte
// branch receives at most 0x10FFFF, from a surrogate pair in quoted.
void appendUtf8(std::string* out, uint32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | c >> 6));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | c >> 12));
    out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | c >> 18));
    out->push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// A quoted, escaped UTF-8 form of UTF-16LE units; unpaired surrogates and
// control characters as \uXXXX.
std::string quoted(const uint8_t* units, uint32_t length) {
  std::string out = "\"";
  for (uint32_t i = 0; i < length; ++i) {
    // Each unit is two bytes, low byte first, so units must hold 2 * length bytes.
    uint32_t c = units[2 * i] | units[2 * i + 1] << 8;
    // A high surrogate joins the next unit only when that unit is a low surrogate. For example,
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the loop skips the low unit.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length) {
      const uint32_t low = units[2 * i + 2] | units[2 * i + 3] << 8;
      if (low >= 0xDC00 && low < 0xE000) {
        appendUtf8(&out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    char escape[8];
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c < 0xE000)) {
      std::snprintf(escape, sizeof escape, "\\u%04X", c);
      out += escape;
    } else {
      appendUtf8(&out, c);
    }
  }
  return out + "\"";
}

// Unknown types print as the bare word TYPE; main then prints only the entry's id, not the type
// number.
const char* typeName(uint32_t type) {
  switch (type) {
    case kCeResTypeString:
      return "STRING";
    case kCeResTypeRcdata:
      return "RCDATA";
    case kCeResTypeBitmap:
      return "BITMAP";
    case kCeResTypeIcon:
      return "ICON";
    case kCeResTypeMenu:
      return "MENU";
    case kCeResTypeDialog:
      return "DIALOG";
    case kCeResTypeGroupIcon:
      return "GROUP_ICON";
    default:
      return "TYPE";
  }
}

// Block N holds the kStringsPerBlock ids that start at (N-1) * kStringsPerBlock. Each id is looked
// up through image.string rather than read from the entry's bytes. Missing ids print nothing, and
// a bad block prints one line and ends the whole block.
void dumpStrings(const CeResImage& image, const CeResEntry& entry) {
  for (uint32_t i = 0; i < CeResLayout::kStringsPerBlock; ++i) {
    const uint32_t id = (entry.id - 1) * CeResLayout::kStringsPerBlock + i;
    const uint8_t* units = nullptr;
    uint32_t length = 0;
    switch (image.string(id, &units, &length)) {
      case CeResImage::StringLookup::Found:
        std::printf("  %u %s\n", id, quoted(units, length).c_str());
        break;
      case CeResImage::StringLookup::Missing:
        break;
      case CeResImage::StringLookup::BadBlock:
        std::printf("  %u: bad string block\n", id);
        return;
    }
  }
}

// Prints little-endian 16-bit words, 16 to a line. An odd final byte follows the last word as two
// hex digits.
void dumpWords(const uint8_t* data, uint32_t size) {
  std::string line;
  for (uint32_t i = 0; i + 1 < size; i += 2) {
    char word[8];
    std::snprintf(word, sizeof word, " %04x", data[i] | data[i + 1] << 8);
    line += word;
    // Each word adds 5 characters (" %04x"), so 80 characters means 16 words.
    if (line.size() >= 5 * 16) {
      std::printf(" %s\n", line.c_str());
      line.clear();
    }
  }
  if (size % 2 != 0) {
    char byte[8];
    std::snprintf(byte, sizeof byte, " %02x", data[size - 1]);
    line += byte;
  }
  if (!line.empty()) std::printf(" %s\n", line.c_str());
}

// Turns the text back into little-endian bytes so that quoted pairs surrogates and escapes the
// same way it does for string blocks.
std::string quotedText(const std::u16string& text) {
  std::vector<uint8_t> units;
  for (char16_t c : text) {
    units.push_back(static_cast<uint8_t>(c));
    units.push_back(static_cast<uint8_t>(c >> 8));
  }
  return quoted(units.data(), static_cast<uint32_t>(text.size()));
}

// Indents by two spaces per depth and recurses into each item's children, so popups show their
// items nested one level deeper. An item with id 0 and no text prints as SEPARATOR.
void dumpMenu(const std::vector<CeMenuItem>& items, int depth) {
  for (const CeMenuItem& item : items) {
    std::printf("%*s", 2 * depth, "");
    if ((item.flags & kCeMenuPopup) != 0)
      std::printf("POPUP %s", quotedText(item.text).c_str());
    else if (item.id == 0 && item.text.empty())
      std::printf("SEPARATOR");
    else
      std::printf("MENUITEM %s %u", quotedText(item.text).c_str(), item.id);
    std::printf("%s\n", (item.flags & kCeMenuGrayed) != 0 ? " GRAYED" : "");
    dumpMenu(item.items, depth + 1);
  }
}

void dumpDialog(const CeDialogTemplate& d) {
  std::printf("  style %08x at %d, %d size %d x %d caption %s\n", d.style, d.x, d.y, d.cx, d.cy,
              quotedText(d.caption).c_str());
  if (d.hasFont) std::printf("  font %u %s\n", d.pointSize, quotedText(d.face).c_str());
  for (const CeDialogItem& item : d.items) {
    std::string cls =
        item.classAtom != 0 ? "atom " + std::to_string(item.classAtom) : quotedText(item.className);
    std::printf("  item %u class %s style %08x at %d, %d size %d x %d text %s\n", item.id, cls.c_str(),
                item.style, item.x, item.y, item.cx, item.cy, quotedText(item.text).c_str());
  }
}

// Letters follow the order in which colours are first seen: a for the first, up to z for the 26th,
// and '?' for any later colour, which the key also leaves out. Masked pixels print '.' and never
// enter the key. Pixels are read row by row at y * width + x.
void dumpImage(const CeImage& image) {
  std::vector<uint32_t> colors;
  std::string rows;
  for (int y = 0; y < image.height; ++y) {
    rows += "  ";
    for (int x = 0; x < image.width; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x);
      if (!image.mask.empty() && image.mask[at] != 0) {
        rows += '.';
        continue;
      }
      size_t index = 0;
      while (index < colors.size() && colors[index] != image.pixels[at]) ++index;
      if (index == colors.size()) colors.push_back(image.pixels[at]);
      rows += index < 26 ? static_cast<char>('a' + index) : '?';
    }
    rows += '\n';
  }
  // The trailing space and each key entry's leading space give the key line a two-space indent,
  // matching the rows.
  std::printf("  %d x %d\n ", image.width, image.height);
  for (size_t i = 0; i < colors.size() && i < 26; ++i)
    std::printf(" %c %06x", static_cast<char>('a' + i), colors[i]);
  std::printf("\n%s", rows.c_str());
}

// A decoded form of a structured kind; false for data its reader refuses.
bool dumpDecoded(const CeResEntry& e, const uint8_t* data) {
  switch (e.type) {
    case kCeResTypeMenu: {
      std::vector<CeMenuItem> items;
      if (!vsCeRes_readMenu(data, e.size, &items)) return false;
      dumpMenu(items, 1);
      return true;
    }
    case kCeResTypeDialog: {
      CeDialogTemplate dialog;
      if (!vsCeRes_readDialog(data, e.size, &dialog)) return false;
      dumpDialog(dialog);
      return true;
    }
    case kCeResTypeGroupIcon: {
      std::vector<CeGroupIconEntry> entries;
      if (!vsCeRes_readGroupIcon(data, e.size, &entries)) return false;
      for (const CeGroupIconEntry& g : entries)
        std::printf("  %d x %d, %d bpp: icon %u\n", g.width, g.height, g.bitCount, g.iconId);
      return true;
    }
    case kCeResTypeIcon:
    case kCeResTypeBitmap: {
      CeImage image;
      // Icons and bitmaps share one image shape, so the reader is picked by type and then called
      // once.
      if (!(e.type == kCeResTypeIcon ? vsCeRes_readIcon : vsCeRes_readBitmap)(data, e.size, &image))
        return false;
      dumpImage(image);
      return true;
    }
    // Kinds without a reader are always dumped as words and never count as refused.
    default:
      dumpWords(data, e.size);
      return true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "resdump: cannot read %s\n", argv[1]);
    return 1;
  }
  // Reads the whole file into memory, because the image's look-ups work on one contiguous buffer.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CeResImage image;
  const char* reason = nullptr;
  if (!image.parse(bytes.data(), bytes.size(), &reason)) {
    std::fprintf(stderr, "resdump: %s: bad resource image (%s)\n", argv[1], reason);
    return 1;
  }
  std::printf("%zu entries\n", image.count());
  for (size_t i = 0; i < image.count(); ++i) {
    const CeResEntry e = image.entry(i);
    std::printf("%s %u language %u, %u bytes\n", typeName(e.type), e.id, e.language, e.size);
    // String blocks go through the id look-up. Other kinds are decoded, and data their reader
    // refuses is still shown as raw words after a notice.
    if (e.type == kCeResTypeString) {
      dumpStrings(image, e);
    } else if (!dumpDecoded(e, image.dataOf(e))) {
      std::printf("  refused by its reader:\n");
      dumpWords(image.dataOf(e), e.size);
    }
  }
  return 0;
}
