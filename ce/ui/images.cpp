// Icons and bitmaps from resources (see images.h).
#include "ce/ui/images.h"

#include "ce/base/handle_table.h"
#include "ce/base/lasterror.h"

namespace {

// Only a group entry exactly this many pixels wide and high is preferred; any other size falls
// back to the group's first entry.
constexpr int kPreferredIconSide = 16;

// Handles are table values carried in a pointer, so only the low 32 bits are read back.
uint32_t valueOf(HICON icon) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(icon)); }

// The bytes of resource (type, name); null with the look-up's error.
const uint8_t* resourceBytes(HINSTANCE instance, LPCWSTR name, LPCWSTR type, DWORD* size) {
  // When the look-up fails, its own last error is left in place, and the caller returns null with
  // it.
  HRSRC found = FindResourceW(instance, name, type);
  if (found == nullptr) return nullptr;
  *size = SizeofResource(instance, found);
  return static_cast<const uint8_t*>(LockResource(LoadResource(instance, found)));
}

}  // namespace

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  DWORD size = 0;
  const uint8_t* group = resourceBytes(instance, name, RT_GROUP_ICON, &size);
  if (group == nullptr) return nullptr;
  std::vector<CeGroupIconEntry> entries;
  if (!vsCeRes_readGroupIcon(group, size, &entries)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // For a group listing 32 x 32, then 16 x 16, then 48 x 48 entries, the loop stops at the second
  // one. A group with no 16 x 16 entry keeps the first.
  const CeGroupIconEntry* chosen = &entries.front();
  for (const CeGroupIconEntry& e : entries) {
    if (e.width == kPreferredIconSide && e.height == kPreferredIconSide) {
      chosen = &e;
      break;
    }
  }
  const uint8_t* data = resourceBytes(instance, MAKEINTRESOURCEW(chosen->iconId), RT_ICON, &size);
  // The record is allocated before decoding so that vsCeRes_readIcon writes straight into it, and
  // it is deleted on every failure path.
  auto* icon = new CeIcon;
  if (data == nullptr || !vsCeRes_readIcon(data, size, &icon->image)) {
    delete icon;
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // A zero value means the table refused the record. The record is freed, and the zero value is
  // returned as a null HICON.
  const uint32_t handle = vsCeHandle_create(CeHandleKind::Icon, icon);
  if (handle == 0) delete icon;
  return reinterpret_cast<HICON>(static_cast<uintptr_t>(handle));
}

BOOL DestroyIcon(HICON icon) {
  // Closing detaches the record from the table only when its kind is Icon. A stale value or
  // another kind gives null, which returns FALSE.
  auto* record = static_cast<CeIcon*>(vsCeHandle_close(valueOf(icon), CeHandleKind::Icon));
  if (record == nullptr) return FALSE;
  delete record;
  return TRUE;
}

const CeIcon* vsCeIcon_get(HICON icon) {
  return static_cast<const CeIcon*>(vsCeHandle_get(valueOf(icon), CeHandleKind::Icon));
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  DWORD size = 0;
  const uint8_t* data = resourceBytes(instance, name, RT_BITMAP, &size);
  if (data == nullptr) return nullptr;
  CeImage image;
  if (!vsCeRes_readBitmap(data, size, &image)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The decoded pixels are only a temporary. The returned bitmap is built from them.
  return vsCeGdi_bitmapFromPixels(image.width, image.height, image.pixels.data());
}
