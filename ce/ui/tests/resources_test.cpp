// Menus, icons and bitmaps loaded from the fixture's resources
// (tests/ui_fixture.rc), and the readers refusing damaged data.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ce/base/codepage.h"
#include "ce/gdi/objects.h"
#include "ce/res/resformats.h"
#include "ce/ui/images.h"
#include "ce/ui/menu.h"
#include "ce/ui/tests/ui_ids.h"

// Bounds of the resource image linked into the test; end minus start is its size in bytes, as the
// parse calls below use it.
extern "C" const uint8_t vsCeResourceImageStart[];
extern "C" const uint8_t vsCeResourceImageEnd[];

namespace resources_test {

namespace {

// A menu as one line a level: "text:id[G][D]" items, popups' items in
// brackets, separators "-".
std::string shape(HMENU menu) {
  std::vector<CeMenuEntry> entries;
  // When the entries cannot be read, the menu, or one popup's subtree, shows as "stale" inside the
  // string instead of its items.
  if (!vsCeMenu_entries(menu, &entries)) return "stale";
  std::string out;
  for (const CeMenuEntry& e : entries) {
    if (!out.empty()) out += ' ';
    // A separator writes only '-': no text, id or flag letters follow it.
    if ((e.flags & MF_SEPARATOR) != 0) {
      out += '-';
      continue;
    }
    out += vsCeCodepage_utf8(e.text);
    // Popups carry no id in the shape; their items follow in brackets instead, as in "Sort[By
    // name:503 By size:504G]".
    if ((e.flags & MF_POPUP) == 0) out += ":" + std::to_string(e.id);
    // G and D are checked separately, so an item with both flags ends in "GD".
    if ((e.flags & MF_GRAYED) != 0) out += 'G';
    if ((e.flags & MF_DISABLED) != 0) out += 'D';
    // The recursion adds one bracket pair for each level of nesting.
    if ((e.flags & MF_POPUP) != 0) out += "[" + shape(e.submenu) + "]";
  }
  return out;
}

TEST(CeMenus, LoadedTreeAndEnableMenuItemsPreviousStates) {
  HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(IDM_MAIN));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(shape(menu), "Menu[Open:501 Delete:502G - Sort[By name:503 By size:504G] About:505]");
  // The top level holds a single popup; its submenu has five items because the separator counts as
  // one.
  EXPECT_EQ(GetMenuItemCount(menu), 1);
  HMENU sub = GetSubMenu(menu, 0);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(GetMenuItemCount(sub), 5);
  // A command at position 0, position 5 (one past the end) and a negative position all give
  // nullptr.
  EXPECT_EQ(GetSubMenu(sub, 0), nullptr) << "a command has no submenu";
  EXPECT_EQ(GetSubMenu(sub, 5), nullptr);
  EXPECT_EQ(GetSubMenu(sub, -1), nullptr);
  // Position 3 of the submenu is the Sort popup.
  HMENU sort = GetSubMenu(sub, 3);
  ASSERT_NE(sort, nullptr);

  struct Step {
    HMENU menu;
    UINT item;
    UINT flags;
    DWORD previous;
  };
  // Trace: Delete starts grayed and is enabled, then grayed again; By size goes from grayed to
  // enabled; the Sort popup item is grayed; Open goes enabled to disabled to grayed, then back to
  // enabled by position. Misses return (DWORD)-1: position 5, id 999, and Open searched below
  // `sort`, where it is not found.
  const Step steps[] = {
      {menu, IDM_DELETE, MF_BYCOMMAND | MF_ENABLED, MF_GRAYED},  // found in a submenu
      {menu, IDM_DELETE, MF_BYCOMMAND | MF_GRAYED, MF_ENABLED},
      {menu, IDM_SORT_SIZE, MF_BYCOMMAND | MF_ENABLED, MF_GRAYED},  // two levels down
      {sub, 3, MF_BYPOSITION | MF_GRAYED, MF_ENABLED},              // the popup item itself
      {sub, 5, MF_BYPOSITION | MF_GRAYED, static_cast<DWORD>(-1)},
      {menu, 999, MF_BYCOMMAND | MF_GRAYED, static_cast<DWORD>(-1)},
      {sort, IDM_OPEN, MF_BYCOMMAND | MF_GRAYED, static_cast<DWORD>(-1)},  // not below `sort`
      {sub, IDM_OPEN, MF_BYCOMMAND | MF_DISABLED, MF_ENABLED},
      {sub, IDM_OPEN, MF_BYCOMMAND | MF_GRAYED, MF_DISABLED},
      {sub, 0, MF_BYPOSITION | MF_ENABLED, MF_GRAYED},
  };
  int n = 0;
  for (const Step& s : steps) {
    // Each call returns the item's state before the change, which makes the steps depend on their
    // order.
    EXPECT_EQ(EnableMenuItem(s.menu, s.item, s.flags), s.previous) << "step " << n;
    ++n;
  }
  // The final shape follows from the steps: Delete grayed, Sort grayed, By size enabled, Open
  // plain again.
  EXPECT_EQ(shape(menu), "Menu[Open:501 Delete:502G - SortG[By name:503 By size:504] About:505]");

  EXPECT_TRUE(DestroyMenu(menu));
  // Once the top menu is destroyed, it and every submenu below it report -1 and refuse further
  // calls.
  EXPECT_EQ(GetMenuItemCount(menu), -1);
  EXPECT_EQ(GetMenuItemCount(sort), -1) << "submenus go with their menu";
  EXPECT_EQ(EnableMenuItem(sub, 0, MF_BYPOSITION), static_cast<DWORD>(-1));
  // The error is cleared first, so the check below sees only the value set by the failed second
  // destroy.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(DestroyMenu(menu));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // A submenu destroyed alone leaves its popup item empty.
  menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(IDM_MAIN));
  sub = GetSubMenu(menu, 0);
  // Destroying only the popup's submenu leaves the item in place: the count stays 5, but position
  // 3 has no submenu now.
  EXPECT_TRUE(DestroyMenu(GetSubMenu(sub, 3)));
  EXPECT_EQ(GetSubMenu(sub, 3), nullptr);
  EXPECT_EQ(GetMenuItemCount(sub), 5);
  EXPECT_TRUE(DestroyMenu(menu));

  SetLastError(ERROR_SUCCESS);
  // No menu resource carries IDR_BAR, so the load fails with ERROR_RESOURCE_NAME_NOT_FOUND.
  EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(IDR_BAR)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST(CeImages, IconTakesTheSixteenPixelImageWithItsMask) {
  HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_SQUARE));
  ASSERT_NE(icon, nullptr);
  const CeIcon* record = vsCeIcon_get(icon);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->image.width, 16);
  ASSERT_EQ(record->image.height, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Each corner is a 2x2 block with mask 1 and pixel 0; inside the corners, the 8x8 centre
      // (4..11 on both axes) comes first, then the bottom row, then the rest.
      const bool corner = (x < 2 || x > 13) && (y < 2 || y > 13);
      const uint32_t color = corner                                     ? 0x000000
                             : (x >= 4 && x <= 11 && y >= 4 && y <= 11) ? 0xFF0000
                             : y == 15                                  ? 0x000080
                                                                        : 0xFFFFFF;
      // Row-major index: pixel (3, 2) is at 2*16+3 = 35.
      const size_t at = static_cast<size_t>(y) * 16 + static_cast<size_t>(x);
      EXPECT_EQ(record->image.mask[at], corner ? 1 : 0) << "mask at " << x << ", " << y;
      EXPECT_EQ(record->image.pixels[at], color) << "pixel at " << x << ", " << y;
    }
  }
  EXPECT_TRUE(DestroyIcon(icon));
  SetLastError(ERROR_SUCCESS);
  // A second destroy fails with ERROR_INVALID_HANDLE, and the record can no longer be looked up.
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(vsCeIcon_get(icon), nullptr);
}

TEST(CeImages, BitmapsBecomeRgb565) {
  struct Case {
    UINT id;
    int width, height;
    std::vector<uint16_t> pixels;  // top row first
  };
  // RGB565 masks: 5 bits of red at the top, 6 of green in the middle, 5 of blue at the bottom; M
  // sets only the top bit of each channel.
  constexpr uint16_t R = 0xF800, G = 0x07E0, B = 0x001F, W = 0xFFFF, K = 0x0000, M = 0x8410;
  const Case cases[] = {
      {IDB_STRIPES8, 5, 3, {R, G, B, R, G, G, B, R, G, B, B, R, G, B, R}},
      {IDB_COLORS24, 3, 2, {R, G, B, W, M, K}},
  };
  for (const Case& c : cases) {
    HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(c.id));
    ASSERT_NE(bitmap, nullptr) << c.id;
    const CeBitmap* b = vsCeGdi_bitmap(bitmap);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, c.width);
    EXPECT_EQ(b->height, c.height);
    EXPECT_EQ(b->format, CeBitmapFormat::Rgb565);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        uint16_t p;
        // Rows are `stride` bytes apart and each pixel takes two bytes, so (1, 2) starts at
        // 2*stride+2; memcpy reads it without assuming 16-bit alignment.
        std::memcpy(&p, b->bits + static_cast<size_t>(y) * b->stride + static_cast<size_t>(x) * 2, 2);
        EXPECT_EQ(p, c.pixels[static_cast<size_t>(y * c.width + x)]) << c.id << " at " << x << ", " << y;
      }
    }
    EXPECT_TRUE(DeleteObject(bitmap));
  }
}

// Resources whose bytes do not hold: each reader refuses them.
TEST(CeResourceReaders, RefuseDataThatDoesNotHold) {
  // Packs each word low byte first, so 0x0090 becomes 0x90, 0x00.
  auto words = [](std::initializer_list<uint16_t> list) {
    std::vector<uint8_t> out;
    for (uint16_t w : list) {
      out.push_back(static_cast<uint8_t>(w));
      out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
  };
  // Popups nested `depth` deep, the innermost holding one command.
  auto nested = [&](int depth) {
    // Two zero header words, then `depth` popup items (0x0090, text "p"), each nesting the next;
    // the innermost level is a single 0x0080 command with id 7 and text "c". 0x80 marks the last
    // item of a level.
    std::vector<uint8_t> out = words({0, 0});
    for (int i = 0; i < depth; ++i) {
      const std::vector<uint8_t> popup = words({0x0090, u'p', 0});
      out.insert(out.end(), popup.begin(), popup.end());
    }
    const std::vector<uint8_t> item = words({0x0080, 7, u'c', 0});
    out.insert(out.end(), item.begin(), item.end());
    return out;
  };
  std::vector<CeMenuItem> menu;
  // Eight levels are accepted and nine refused, so the reader's depth limit lies between them.
  EXPECT_TRUE(vsCeRes_readMenu(nested(8).data(), nested(8).size(), &menu));
  EXPECT_FALSE(vsCeRes_readMenu(nested(9).data(), nested(9).size(), &menu)) << "popups 9 deep";
  // The item's flags are 0, so nothing ends the level before the data runs out.
  const std::vector<uint8_t> noEnd = words({0, 0, 0, 7, u'c', 0});
  EXPECT_FALSE(vsCeRes_readMenu(noEnd.data(), noEnd.size(), &menu)) << "a level without MF_END";
  // The text "c" has no closing zero word before the bytes end.
  const std::vector<uint8_t> noTerminator = words({0, 0, 0x80, 7, u'c'});
  EXPECT_FALSE(vsCeRes_readMenu(noTerminator.data(), noTerminator.size(), &menu)) << "text past the entry";

  // Every resource of the fixture, cut anywhere, is refused.
  CeResImage image;
  const char* reason = nullptr;
  ASSERT_TRUE(image.parse(vsCeResourceImageStart,
                          static_cast<size_t>(vsCeResourceImageEnd - vsCeResourceImageStart), &reason));
  std::set<uint32_t> kinds;
  for (size_t i = 0; i < image.count(); ++i) {
    const CeResEntry e = image.entry(i);
    const uint8_t* data = image.dataOf(e);
    // Every prefix from 0 to size-1 bytes must be refused; types other than the five structured
    // ones skip to the next entry and are not counted in `kinds`.
    for (uint32_t cut = 0; cut < e.size; ++cut) {
      CeDialogTemplate dialog;
      std::vector<CeGroupIconEntry> group;
      CeImage decoded;
      bool read = true;
      switch (e.type) {
        case kCeResTypeMenu:
          read = vsCeRes_readMenu(data, cut, &menu);
          break;
        case kCeResTypeDialog:
          read = vsCeRes_readDialog(data, cut, &dialog);
          break;
        case kCeResTypeGroupIcon:
          read = vsCeRes_readGroupIcon(data, cut, &group);
          break;
        case kCeResTypeIcon:
          read = vsCeRes_readIcon(data, cut, &decoded);
          break;
        case kCeResTypeBitmap:
          read = vsCeRes_readBitmap(data, cut, &decoded);
          break;
        default:
          continue;
      }
      kinds.insert(e.type);
      EXPECT_FALSE(read) << "type " << e.type << " id " << e.id << " cut to " << cut << " bytes";
    }
  }
  EXPECT_EQ(kinds.size(), 5u) << "the fixture holds every structured kind";

  // An oversized image and a depth no reader takes.
  std::vector<uint8_t> header(40 + 4 * 16 + 8, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(header.data() + at, &v, 4); };
  put32(0, 40);
  put32(4, 300);           // width
  put32(8, 2);             // height
  // One 32-bit write sets the 16-bit planes field to 1 and the bit count that follows to 8, on a
  // little-endian host.
  put32(12, 1 | 8 << 16);  // planes, bits
  CeImage decoded;
  EXPECT_FALSE(vsCeRes_readBitmap(header.data(), header.size(), &decoded)) << "300 pixels wide";
  // The width goes back to 2, so only the depth makes the second case fail.
  put32(4, 2);
  put32(12, 1 | 16 << 16);
  EXPECT_FALSE(vsCeRes_readBitmap(header.data(), header.size(), &decoded)) << "16 bpp";
}

// A damaged copy of the linked image: the loaders fail with
// ERROR_INVALID_DATA before anything is made.
TEST(CeResourceReaders, LoadersFailOnDamagedData) {
  std::vector<uint8_t> copy(vsCeResourceImageStart, vsCeResourceImageEnd);
  CeResImage image;
  const char* reason = nullptr;
  ASSERT_TRUE(image.parse(copy.data(), copy.size(), &reason));
  for (uint32_t type : {kCeResTypeMenu, kCeResTypeGroupIcon, kCeResTypeBitmap}) {
    // One entry each: the main menu, the striped bitmap and the square icon group.
    const long index = image.find(type, type == kCeResTypeMenu     ? IDM_MAIN
                                        : type == kCeResTypeBitmap ? IDB_STRIPES8
                                                                   : IDI_SQUARE);
    ASSERT_GE(index, 0);
    // The entry's size, one byte short.
    const size_t sizeField = CeResLayout::kHeaderSize + static_cast<size_t>(index) * CeResLayout::kEntrySize +
                             CeResLayout::kEntryDataSize;
    // Lowers the low byte of that entry's size field, so the loader sees one byte fewer than the
    // resource needs.
    copy[sizeField] = static_cast<uint8_t>(copy[sizeField] - 1);
  }
  // Loads now come from the damaged copy; the last line of the test sets the image back to nullptr
  // before `copy` is freed.
  vsCeRes_useImage(copy.data(), copy.size());
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(IDM_MAIN)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_SQUARE)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(IDB_STRIPES8)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  vsCeRes_useImage(nullptr, 0);
}

}  // namespace

}  // namespace resources_test
