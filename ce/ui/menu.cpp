// Menu trees (see menu.h): CeMenu records under one lock; a submenu's
// record is owned by its parent's item and registered as its own handle.
#include "ce/ui/menu.h"

#include <memory>
#include <mutex>

#include "ce/base/handle_table.h"
#include "ce/base/lasterror.h"
#include "ce/res/resformats.h"

namespace {

struct CeMenu;

struct Item {
  UINT flags;
  UINT id;
  std::u16string text;
  std::unique_ptr<CeMenu> submenu;
};

struct CeMenu {
  uint32_t handle = 0;
  CeMenu* parent = nullptr;  // the menu whose popup item owns this one
  std::vector<Item> items;
};

std::mutex& menuLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

uint32_t valueOf(HMENU menu) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(menu)); }
HMENU handleOf(uint32_t value) { return reinterpret_cast<HMENU>(static_cast<uintptr_t>(value)); }

// With the lock held.
CeMenu* menuLocked(HMENU menu) {
  return static_cast<CeMenu*>(vsCeHandle_get(valueOf(menu), CeHandleKind::Menu));
}

void unregisterLocked(CeMenu* menu) {
  for (Item& item : menu->items)
    if (item.submenu != nullptr) unregisterLocked(item.submenu.get());
  vsCeHandle_close(menu->handle, CeHandleKind::Menu);
}

// A record of the template's items with every popup registered; null when
// the handle table is full (what was registered is taken back).
std::unique_ptr<CeMenu> build(const std::vector<CeMenuItem>& items) {
  auto menu = std::make_unique<CeMenu>();
  for (const CeMenuItem& source : items) {
    Item item{source.flags, source.id, source.text, nullptr};
    if ((source.flags & kCeMenuPopup) != 0) {
      item.submenu = build(source.items);
      if (item.submenu == nullptr) {
        unregisterLocked(menu.get());
        return nullptr;
      }
      item.submenu->parent = menu.get();
    } else if (source.id == 0 && source.text.empty()) {
      item.flags |= MF_SEPARATOR;
    }
    menu->items.push_back(std::move(item));
  }
  menu->handle = vsCeHandle_create(CeHandleKind::Menu, menu.get());
  if (menu->handle == 0) {
    menu->handle = ~0u;  // unregistering it again finds nothing
    unregisterLocked(menu.get());
    return nullptr;
  }
  return menu;
}

Item* findByCommandLocked(CeMenu* menu, UINT id) {
  for (Item& item : menu->items) {
    if (item.submenu != nullptr) {
      if (Item* inner = findByCommandLocked(item.submenu.get(), id)) return inner;
    } else if ((item.flags & MF_SEPARATOR) == 0 && item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

}  // namespace

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  HRSRC found = FindResourceW(instance, name, RT_MENU);
  if (found == nullptr) return nullptr;
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, found)));
  std::vector<CeMenuItem> items;
  if (data == nullptr || !vsCeRes_readMenu(data, SizeofResource(instance, found), &items)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(menuLock());
  std::unique_ptr<CeMenu> menu = build(items);
  if (menu == nullptr) return nullptr;
  return handleOf(menu.release()->handle);
}

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard<std::mutex> guard(menuLock());
  CeMenu* record = menuLocked(menu);
  if (record == nullptr) return FALSE;
  unregisterLocked(record);
  // A submenu leaves its parent's popup item without a menu.
  if (record->parent != nullptr) {
    for (Item& item : record->parent->items)
      if (item.submenu.get() == record) item.submenu.reset();
  } else {
    delete record;
  }
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
  std::lock_guard<std::mutex> guard(menuLock());
  CeMenu* record = menuLocked(menu);
  if (record == nullptr || position < 0 || static_cast<size_t>(position) >= record->items.size())
    return nullptr;
  const Item& item = record->items[static_cast<size_t>(position)];
  return item.submenu != nullptr ? handleOf(item.submenu->handle) : nullptr;
}

int GetMenuItemCount(HMENU menu) {
  std::lock_guard<std::mutex> guard(menuLock());
  CeMenu* record = menuLocked(menu);
  return record == nullptr ? -1 : static_cast<int>(record->items.size());
}

DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  std::lock_guard<std::mutex> guard(menuLock());
  CeMenu* record = menuLocked(menu);
  if (record == nullptr) return static_cast<DWORD>(-1);
  Item* target = nullptr;
  if ((enable & MF_BYPOSITION) != 0)
    target = item < record->items.size() ? &record->items[item] : nullptr;
  else
    target = findByCommandLocked(record, item);
  if (target == nullptr) return static_cast<DWORD>(-1);
  const DWORD previous = target->flags & (MF_GRAYED | MF_DISABLED);
  target->flags = (target->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

bool vsCeMenu_entries(HMENU menu, std::vector<CeMenuEntry>* entries) {
  std::lock_guard<std::mutex> guard(menuLock());
  CeMenu* record = menuLocked(menu);
  if (record == nullptr) return false;
  entries->clear();
  for (const Item& item : record->items)
    entries->push_back(CeMenuEntry{item.flags, item.id, item.text,
                                   item.submenu != nullptr ? handleOf(item.submenu->handle) : nullptr});
  return true;
}
