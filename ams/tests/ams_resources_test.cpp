// The resources of Vostel_AMS as the program reads them: the texts of the
// string table, byte for byte, and nothing else in its id range; the bars
// with their commands, texts and popups; the list window's menu.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ams/ams_resource_ids.h"
#include "ce/proc/process.h"
#include "ce/res/resource.h"
#include "ce/ui/menu.h"
#include "ce/ui/menubar_template.h"
#include "ce/ui/resource_defs.h"

namespace {

struct Text {
  UINT id;
  const char16_t* text;
};

// Every text the table holds.
constexpr Text kTexts[] = {
    {1203, u"OK"},
    {1204, u"Отмена"},
    {1207, u"Меню"},
    {1208, u"Загрузить"},
    {1210, u"Свойства приложения"},
    {1211, u"Приложение %s приостановлено. Запустить?"},
    {1212, u"Вы действительно хотите удалить '%s' ?"},
    {1213, u"Подтверждение"},
    {1270, u"О программе Java[TM]"},
    {1273, u"Приложения не установлены"},
    {1274, u"Java"},
    {1276, u"Правила"},
    {1290, u"Загрузка (%d процентов)"},
    {1291, u"Проверка (0/0)"},
    {1292, u"Установка ( %d/%d )"},
    {1293, u"Загрузка (0/0)"},
    {1295,
     u"Вы действительно хотите установить?\r\n Имя приложения: %s \r\n Производитель: %s \r\n Размер Jar: %s "
     u"байт"},
    {1301, u"Установка завершена. Запустить %s?"},
    {1302,
     u" Вы уже имеете MIDlet с %s версией установлнным в системе.\r\n Загружена версия: %s \r\n "
     u"Установленная версия: %s \r\n Название: %s \r\n Производитель: %s \r\n Размер Jar: %s байт"},
    {1303, u"новее"},
    {1304, u"старее"},
    {1305, u"такая же"},
    {1306, u"Installation failed, errno=%d"},
    {1307, u"JAD Checking failed, errno=%d"},
    {1308, u"Downloading failed, errno=%d"},
    {1321, u"Использовать сеть?"},
    {1322, u"Использовать автовызов?"},
    {1323, u"Использовать локальное соединение?"},
    {1324, u"Читать данные?"},
    {1360, u"Blanket"},
    {1361, u"Session"},
    {1362, u"Oneshot"},
    {1363, u"Не позволено"},
    {1370, u"OK"},
    {1371, u"Отмена"},
    {1372, u"Да"},
    {1373, u"Нет"},
    {1374, u"Готово"},
    {1375, u"Объем приложения"},
    {1376, u"Выход"},
    {1380, u"Настройки Java"},
};

// Loads from the program module itself, not from gAppObject's handle, into a 512-unit buffer.
// LoadStringW's returned count sets the length, so an id with no text yields an empty string.
std::u16string load(UINT id) {
  WCHAR buffer[512];
  const int n = LoadStringW(kProgramInstance, id, buffer, 512);
  return std::u16string(buffer, static_cast<size_t>(n));
}

// Scans every id from 1 to 0xFFFF, so a stray text anywhere fails the test, and compares each
// listed text unit for unit.
TEST(AmsResources, TheStringTableHoldsExactlyItsTexts) {
  for (UINT id = 1; id <= 0xFFFF; ++id) {
    const Text* expected = nullptr;
    for (const Text& t : kTexts)
      if (t.id == id) expected = &t;
    const std::u16string text = load(id);
    if (expected == nullptr)
      EXPECT_TRUE(text.empty()) << "string " << id << " has a text, " << text.size() << " units";
    else
      EXPECT_TRUE(text == expected->text) << "string " << id << " differs";
  }
  // The install confirmations break their lines with CR LF.
  EXPECT_NE(load(IDS_AMS_INSTALLED_CONFIRM).find(u"\r\n Загружена версия: %s \r\n"), std::u16string::npos);
}

// The expected bar: its resource id, how many soft keys it has, and for each key its command, its
// string id and its popup index (NOMENU for a plain key).
struct Bar {
  UINT id;
  size_t count;
  struct Key {
    uint16_t command;
    uint16_t stringId;
    uint16_t popup;
  } keys[2];
};

// Only the list bar's second key opens a popup, popup 0; every other key sends a plain command.
constexpr Bar kBars[] = {
    {IDR_AMS_LIST_MENUBAR, 2, {{101, 1208, NOMENU}, {102, 1207, 0}}},
    {IDR_AMS_MIDLET_MENUBAR, 1, {{110, 1376, NOMENU}}},
    {IDR_AMS_INSTALLER_MENUBAR, 1, {{1, 1370, NOMENU}}},
    {IDR_AMS_DONE_MENUBAR, 1, {{113, 1374, NOMENU}}},
    {IDR_AMS_OK_MENUBAR, 1, {{1, 1203, NOMENU}}},
    {IDR_AMS_OK_CANCEL_MENUBAR, 2, {{1, 1203, NOMENU}, {2, 1204, NOMENU}}},
};

TEST(AmsResources, EachBarNamesItsCommandsTextsAndPopup) {
  for (const Bar& bar : kBars) {
    SCOPED_TRACE("bar " + std::to_string(bar.id));
    // Bars are RCDATA resources parsed by vsCeBar_readTemplate, which returns 0 on success.
    HRSRC found = FindResourceW(kProgramInstance, MAKEINTRESOURCEW(bar.id), RT_RCDATA);
    ASSERT_NE(found, nullptr);
    CeBarTemplate t;
    ASSERT_EQ(
        vsCeBar_readTemplate(static_cast<const uint8_t*>(LockResource(LoadResource(kProgramInstance, found))),
                             SizeofResource(kProgramInstance, found), &t),
        0u);
    EXPECT_EQ(t.menuId, bar.id);
    ASSERT_EQ(t.count, bar.count);
    for (size_t i = 0; i < bar.count; ++i) {
      const CeBarTemplateButton& b = t.buttons[i];
      EXPECT_EQ(b.command, bar.keys[i].command) << "key " << i;
      EXPECT_EQ(b.stringId, bar.keys[i].stringId) << "key " << i;
      // Each key's text id must resolve to a non-empty entry in the string table.
      EXPECT_FALSE(load(b.stringId).empty()) << "key " << i;
      EXPECT_EQ(b.popup, bar.keys[i].popup) << "key " << i;
      EXPECT_EQ(b.image, I_IMAGENONE) << "key " << i;
      EXPECT_EQ(b.state, TBSTATE_ENABLED) << "key " << i;
      // A popup index must name an existing submenu of the menu resource that has the bar's own
      // id.
      if (b.popup != NOMENU) {
        HMENU menu = LoadMenuW(kProgramInstance, MAKEINTRESOURCEW(t.menuId));
        ASSERT_NE(menu, nullptr);
        EXPECT_NE(GetSubMenu(menu, b.popup), nullptr) << "key " << i;
        DestroyMenu(menu);
      }
    }
  }
}

// One item of a menu template: its level, whether it opens a popup, its
// command (0 for a popup) and its text.
struct Item {
  int depth;
  bool popup;
  uint16_t command;
  std::u16string text;
  bool operator==(const Item& o) const {
    return depth == o.depth && popup == o.popup && command == o.command && text == o.text;
  }
};

// Reads the items of one level of a menu template at `at` (per item its
// flags, a command unless a popup, the text; the last item of a level
// carries MF_END), its popups' items after each popup.
void readLevel(const uint8_t* data, size_t size, size_t& at, int depth, std::vector<Item>& items) {
  constexpr uint16_t kEnd = 0x80;
  // Reads the next 16-bit word in host order and always advances by two. Past the end it returns
  // 0, so a truncated template stops the text loop, and the level loop ends once at passes size.
  auto word = [&]() {
    uint16_t w = 0;
    if (at + 2 <= size) std::memcpy(&w, data + at, 2);
    at += 2;
    return w;
  };
  while (at < size) {
    const uint16_t flags = word();
    Item item{depth, (flags & MF_POPUP) != 0, 0, {}};
    if (!item.popup) item.command = word();
    // Text is collected one unit at a time up to the terminating zero.
    for (uint16_t c = word(); c != 0 && at <= size; c = word()) item.text.push_back(c);
    items.push_back(item);
    // A popup's items follow it directly in the template, before its next sibling, so they are
    // read depth first.
    if (item.popup) readLevel(data, size, at, depth + 1, items);
    if (flags & kEnd) return;
  }
}

TEST(AmsResources, TheListMenuHoldsTheApplicationSubmenuThenTheProgramCommands) {
  const std::vector<Item> expected = {
      {0, true, 0, u"Меню"},
      {1, true, 0, u"Приложение"},
      {2, false, IDC_AMS_DELETE, u"Удалить"},
      {2, false, IDC_AMS_UPDATE, u"Обновить"},
      {2, false, IDC_AMS_RIGHTS, u"Права"},
      {2, false, IDC_AMS_SUITE_INFO, u"Информация"},
      {1, false, IDC_AMS_SETTINGS, u"Настройки"},
      {1, false, IDC_AMS_ABOUT, u"Информация"},
      {1, false, IDC_AMS_EXIT, u"Выход"},
  };
  HRSRC found = FindResourceW(kProgramInstance, MAKEINTRESOURCEW(IDR_AMS_LIST_MENUBAR), RT_MENU);
  ASSERT_NE(found, nullptr);
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(kProgramInstance, found)));
  const size_t size = SizeofResource(kProgramInstance, found);
  std::vector<Item> items;
  // Skips the standard menu template header, which is two words: a version and an offset.
  size_t at = 4;  // past the header
  readLevel(data, size, at, 0, items);
  ASSERT_EQ(items.size(), expected.size());
  for (size_t i = 0; i < items.size(); ++i) EXPECT_TRUE(items[i] == expected[i]) << "item " << i;
  // Every byte must be consumed, so nothing may follow the last item that carries the end flag.
  EXPECT_EQ(at, size) << "bytes after the menu";

  // The menu layer takes it as it stands.
  HMENU menu = LoadMenuW(kProgramInstance, MAKEINTRESOURCEW(IDR_AMS_LIST_MENUBAR));
  ASSERT_NE(menu, nullptr);
  // The top popup holds four items, the application submenu and three commands, and that submenu
  // holds four commands.
  HMENU popup = GetSubMenu(menu, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetMenuItemCount(popup), 4);
  ASSERT_NE(GetSubMenu(popup, 0), nullptr);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(popup, 0)), 4);
  DestroyMenu(menu);
}

}  // namespace
