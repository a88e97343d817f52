// Any input as the push registry's keys that the store reads at the
// daemon's start: up to eight sub-keys of any name, each with values of
// any name (mostly the store's own), type and bytes. The load sorts every
// key into a port, an alarm, an interrupted key (deleted) or an ignored
// name; a port is 1-65535; an alarm time that is not 0 formats to a text
// that reads back as the same time; the alarms' readers agree.
//
//   [key count] then per key: [name units n][n units][value count]
//   then per value: [name pick][type][length] data
#include <string>
#include <vector>

#include "ce/reg/regapi.h"
#include "sentrel/pushstore.h"
#include "storage/tests/fuzz_device.h"
#include "tests/support/fuzz_main.h"

namespace {

const WCHAR* const kValueNames[] = {u"ModuleToRun", u"CmdLine", u"SenderFilter", u"OtherInfo",
                                    u"DateTime",    u"",        u"datetime",     u"Other"};

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::u16string subKey(const std::u16string& name) { return std::u16string(kPushStoreKey) + u"\\" + name; }

bool keyExists(const std::u16string& name) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey(name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

void body(const uint8_t* data, size_t size) {
  // A root in memory: every input's registry writes are flushed.
  static CeDeviceRoot& root = vsStorageFuzz_root();
  (void)root;
  // What the last input left goes with the base key.
  RegDeleteKeyW(HKEY_CURRENT_USER, kPushStoreKey);
  bool created = false;
  check(pushStore_init(&created) == ERROR_SUCCESS && created);
  const uint8_t* at = data;
  const uint8_t* end = data + size;
  auto byte = [&]() -> uint8_t { return at == end ? 0 : *at++; };
  const int keys = byte() % 9;
  for (int k = 0; k < keys && at != end; ++k) {
    std::u16string name;
    for (int n = byte() % 16; n > 0 && end - at >= 2; --n, at += 2)
      name.push_back(static_cast<char16_t>(at[0] | at[1] << 8));
    HKEY key;
    const bool made = RegCreateKeyExW(HKEY_CURRENT_USER, subKey(name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                      nullptr, &key, nullptr) == ERROR_SUCCESS;
    for (int v = byte() % 8; v > 0 && at != end; --v) {
      const WCHAR* valueName = kValueNames[byte() % 8];
      const DWORD type = byte() % 5;
      const size_t length = std::min<size_t>(byte(), static_cast<size_t>(end - at));
      if (made) RegSetValueExW(key, valueName, 0, type, at, static_cast<DWORD>(length));
      at += length;
    }
    if (made) RegCloseKey(key);
  }

  const PushStoreContents contents = pushStore_load();
  for (DWORD port : contents.ports) check(port >= 1 && port <= 65535);
  for (const std::u16string& name : contents.interrupted) check(!keyExists(name));
  for (const StoredAlarm& alarm : contents.alarms) {
    check(keyExists(alarm.keyName));
    if (alarm.body.time != 0)
      check(pushStore_parseTime(pushStore_formatTime(alarm.body.time)) == alarm.body.time);
  }
  const std::vector<StoredAlarm> alarms = pushStore_readAlarms();
  check(alarms.size() == contents.alarms.size());
  for (size_t i = 0; i < alarms.size(); ++i)
    check(alarms[i].keyName == contents.alarms[i].keyName &&
          alarms[i].body.time == contents.alarms[i].body.time &&
          alarms[i].body.module == contents.alarms[i].body.module);
  for (DWORD port : contents.ports) {
    PushRegistrationBody body;
    check(pushStore_readPort(port, &body));
  }
}

}  // namespace

VS_FUZZ_TARGET(body)
