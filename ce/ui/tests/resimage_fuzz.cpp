// Fuzz target: any bytes as the program's resource image, then every
// look-up a program makes: each entry found, loaded and measured, every
// string of every string block, every RCDATA read as a soft-key bar with
// its texts, as SHCreateMenuBar reads it, and every menu, dialog, icon group,
// icon and bitmap through its reader and its loader. A language library
// goes through the same image reader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ce/res/resformats.h"
#include "ce/res/resimage.h"
#include "ce/res/resource.h"
#include "ce/ui/images.h"
#include "ce/ui/menu.h"
#include "ce/ui/menubar.h"
#include "ce/ui/menubar_template.h"

namespace {

// Reads every byte of a found entry, so that the address checks see each
// one. Left out of the fuzz build's coverage feedback: its only compare is
// the loop's bound, a hook call for every byte that tells nothing about the
// image's code.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
void readEvery(const uint8_t* bytes, DWORD length) {
  volatile uint32_t sum = 0;
  for (DWORD k = 0; k < length; ++k) sum = sum + bytes[k];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy aligned as the linked image is.
  std::vector<uint32_t> aligned((size + 3) / 4);
  auto* bytes = reinterpret_cast<uint8_t*>(aligned.data());
  if (size != 0) std::memcpy(bytes, data, size);
  vsCeRes_useImage(bytes, size);
  CeResImage image;
  const char* reason = nullptr;
  if (!image.parse(bytes, size, &reason)) return 0;
  WCHAR text[kCeBarMaxText + 1];
  for (size_t i = 0; i < image.count(); ++i) {
    const CeResEntry e = image.entry(i);
    if (e.id > 0xFFFF || e.type > 0xFFFF || e.id == 0) continue;
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(e.id), MAKEINTRESOURCEW(e.type));
    if (found == nullptr) continue;
    const auto* bytesOf = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
    const DWORD length = SizeofResource(nullptr, found);
    readEvery(bytesOf, length);
    if (e.type == kCeResTypeString) {
      for (uint32_t k = 0; k < CeResLayout::kStringsPerBlock; ++k)
        LoadStringW(nullptr, (e.id - 1) * CeResLayout::kStringsPerBlock + k, text, kCeBarMaxText + 1);
    } else if (e.type == kCeResTypeRcdata) {
      CeBarTemplate bar;
      if (vsCeBar_readTemplate(bytesOf, length, &bar) == 0)
        for (size_t b = 0; b < bar.count; ++b)
          if (bar.buttons[b].stringId != 0)
            LoadStringW(nullptr, bar.buttons[b].stringId, text, kCeBarMaxText + 1);
    } else if (e.type == kCeResTypeMenu) {
      if (HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(e.id))) {
        for (int k = 0; k < GetMenuItemCount(menu); ++k)
          EnableMenuItem(GetSubMenu(menu, k), 0, MF_BYPOSITION);
        DestroyMenu(menu);
      }
    } else if (e.type == kCeResTypeDialog) {
      CeDialogTemplate dialog;
      vsCeRes_readDialog(bytesOf, length, &dialog);
    } else if (e.type == kCeResTypeGroupIcon) {
      if (HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(e.id))) DestroyIcon(icon);
    } else if (e.type == kCeResTypeIcon) {
      CeImage icon;
      vsCeRes_readIcon(bytesOf, length, &icon);
    } else if (e.type == kCeResTypeBitmap) {
      if (HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(e.id))) DeleteObject(bitmap);
    }
  }
  LoadStringW(nullptr, 0, text, 2);
  LoadStringW(nullptr, 0xFFFF, text, 1);
  vsCeRes_useImage(nullptr, 0);
  return 0;
}
