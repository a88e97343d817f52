/*
 * Exercises the registry calls against a fresh device root, made by CeDeviceRoot in each test. It
 * does so in three ways: in-process calls through the create, setSz and setDword helpers; separate
 * ce_test_peer processes for writes and deletes the database must share; and cedevice commands run
 * in one batch through runSteps. vsCeReg_reset closes this process's connection between steps, so
 * the next call reopens the file and the test sees only what was stored there. Tests that check
 * the file directly open a second SQLite connection on it.
 */
#include "ce/reg/regapi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ce/base/lasterror.h"
#include "ce/reg/regdb.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/devroot.h"
#include "ce/testing/serverfixture.h"

namespace regapi_test {

namespace {

// Uses EXPECT rather than ASSERT, so a failed create lets the test go on with key left as nullptr.
HKEY create(HKEY root, const char16_t* path, DWORD* disposition = nullptr) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition),
            ERROR_SUCCESS);
  return key;
}

LONG setSz(HKEY key, const char16_t* name, const std::u16string& text) {
  // The size counts the terminator: u"value" is (5 + 1) * 2 = 12 bytes, the size the queries later
  // check.
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * 2));
}

LONG setDword(HKEY key, const char16_t* name, DWORD value) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
}

// The peer program is found relative to the test binary's own directory.
std::string peer() { return vsCeTest_selfDirectory() + "/../testing/ce_test_peer"; }

// A cedevice command (its words after the program's name), the status it
// ends with and everything it writes (nullopt: not compared).
struct Step {
  std::vector<std::string> args;
  int status;
  std::optional<std::string> output;
};

// Runs the steps in order in one `cedevice batch`, which answers each as its
// own run would; the batch itself ends cleanly (its leak check included).
void runSteps(const std::vector<Step>& steps) {
  CeCommands commands;
  for (const Step& step : steps) {
    std::string shown;
    for (const std::string& a : step.args) shown += " " + a;
    const CeChildResult result = commands.run(step.args);
    // On a wrong status, the failure message shows the step's words and up to 200 characters of
    // its output.
    EXPECT_EQ(result.status, step.status) << shown << "\n" << result.output.substr(0, 200);
    if (step.output) {
      EXPECT_EQ(result.output, *step.output) << shown;
    }
  }
  // After the last step, the batch must end with status 0 and leave nothing unread.
  const CeChildResult end = commands.finish();
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.output, "") << "every answer was read";
}

TEST(CeReg, ApiTable) {
  CeDeviceRoot root;
  DWORD disposition = 0;
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Test\\Deep", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  // The same path in other ASCII case names the same keys, so this create opens the existing key,
  // and the handle is closed at once.
  RegCloseKey(create(HKEY_CURRENT_USER, u"software\\TEST\\deep", &disposition));
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

  ASSERT_EQ(setSz(key, u"Name", u"value"), ERROR_SUCCESS);
  ASSERT_EQ(setDword(key, u"Count", 0xFFFFFFFFu), ERROR_SUCCESS);
  const BYTE blob[3] = {1, 0, 2};
  ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob, 3), ERROR_SUCCESS);
  // Six units: a, terminator, b, c, terminator, plus the literal's own terminator. sizeof multi is
  // therefore 12 bytes, and all of them are stored.
  const char16_t multi[] = u"a\0bc\0";
  ASSERT_EQ(
      RegSetValueExW(key, u"Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi),
      ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  // With no data buffer, the call only reports type and size; it finds Name under another case.
  EXPECT_EQ(RegQueryValueExW(key, u"NAME", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 12u);  // "value" and its terminator
  BYTE small[4];
  size = sizeof small;
  // 4 bytes of room for 12: the call returns ERROR_MORE_DATA and still sets size to 12.
  EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 12u);
  char16_t text[16];
  size = sizeof text;
  ASSERT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  EXPECT_TRUE(std::u16string(text) == u"value");
  DWORD word = 0;
  size = 4;
  ASSERT_EQ(RegQueryValueExW(key, u"count", nullptr, &type, reinterpret_cast<BYTE*>(&word), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(word, 0xFFFFFFFFu);
  BYTE back[8];
  size = sizeof back;
  ASSERT_EQ(RegQueryValueExW(key, u"Blob", nullptr, &type, back, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(std::memcmp(back, blob, 3), 0);
  EXPECT_EQ(size, 3u);
  size = 0;
  ASSERT_EQ(RegQueryValueExW(key, u"Multi", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_MULTI_SZ);
  EXPECT_EQ(size, sizeof multi);

  EXPECT_EQ(RegQueryValueExW(key, u"None", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  HKEY missing;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nope", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  // The same path under another root is a different key.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Test", 0, KEY_READ, &missing),
            ERROR_FILE_NOT_FOUND);

  // Enumeration to its end.
  const char16_t* const valueNames[] = {u"Name", u"Count", u"Blob", u"Multi"};
  DWORD index = 0;
  // Values enumerate in the order they were written, and the loop ends at ERROR_NO_MORE_ITEMS
  // after exactly four.
  for (;; ++index) {
    char16_t name[32];
    DWORD units = 32;
    const LONG status = RegEnumValueW(key, index, name, &units, nullptr, &type, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    ASSERT_LT(index, 4u);
    EXPECT_TRUE(std::u16string(name, units) == valueNames[index]) << index;
  }
  EXPECT_EQ(index, 4u);
  char16_t tiny[2];
  DWORD tinyUnits = 2;
  // Two units cannot hold Name and its terminator, which take five.
  EXPECT_EQ(RegEnumValueW(key, 0, tiny, &tinyUnits, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

  HKEY test;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, KEY_READ, &test), ERROR_SUCCESS);
  RegCloseKey(create(test, u"Second"));
  char16_t name[32];
  DWORD units = 32;
  // Sub-keys enumerate in creation order: Deep existed before Second.
  ASSERT_EQ(RegEnumKeyExW(test, 0, name, &units, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(std::u16string(name, units) == u"Deep");
  units = 32;
  ASSERT_EQ(RegEnumKeyExW(test, 1, name, &units, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(std::u16string(name, units) == u"Second");
  units = 32;
  EXPECT_EQ(RegEnumKeyExW(test, 2, name, &units, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  // Deleting under another case finds the value; a second delete finds nothing.
  EXPECT_EQ(RegDeleteValueW(key, u"BLOB"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, u"Blob"), ERROR_FILE_NOT_FOUND);
  // Deleting a key takes its sub-keys and values with it.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\test"), ERROR_SUCCESS);
  // The recursive delete removed Deep along with Test.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test\\Deep", 0, KEY_READ, &missing),
            ERROR_FILE_NOT_FOUND);
  // key still points at Deep's deleted row, so its calls give ERROR_KEY_DELETED rather than
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Test"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Test"));
  EXPECT_EQ(setSz(key, u"Name", u"x"), ERROR_KEY_DELETED);  // ids are not reused
  RegCloseKey(test);
  RegCloseKey(key);
  // On a root handle, RegFlushKey only checks the handle.
  EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

// Names are at most 255 UTF-16 units (not bytes): a longer key segment or
// value name is refused and leaves nothing behind; the longest names come
// back whole through an enumeration's buffer of the limit and its terminator.
TEST(CeReg, NamesLongerThanTheLimitAreRefused) {
  CeDeviceRoot root;
  const std::u16string longest(kRegMaxNameUnits, u'k');
  const std::u16string over(kRegMaxNameUnits + 1, u'k');
  const std::u16string wide(kRegMaxNameUnits, u'\u00e9');  // two UTF-8 bytes a unit
  struct Case {
    std::u16string key;    // under HKCU\Long
    std::u16string value;  // a value name in it
    LONG createStatus;
    LONG setStatus;  // when the key was created
  };
  // Each case creates a key under Long and then sets a DWORD value; a refused create skips the
  // value. The last case puts the over-long segment in the middle of a path, and none of its
  // segments, not even a, may be created.
  const Case cases[] = {
      {longest, longest, ERROR_SUCCESS, ERROR_SUCCESS},
      {wide, wide, ERROR_SUCCESS, ERROR_SUCCESS},
      {u"k", over, ERROR_SUCCESS, ERROR_INVALID_PARAMETER},
      {u"k", std::u16string(300, u'v'), ERROR_SUCCESS, ERROR_INVALID_PARAMETER},
      {over, u"v", ERROR_INVALID_PARAMETER, 0},
      {u"a\\" + over + u"\\b", u"v", ERROR_INVALID_PARAMETER, 0},
  };
  for (const Case& c : cases) {
    const std::u16string path = u"Long\\" + c.key;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              c.createStatus)
        << c.key.size() << " units";
    if (c.createStatus != ERROR_SUCCESS) {
      // A refused create must leave no key behind.
      EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
      continue;
    }
    EXPECT_EQ(setDword(key, c.value.c_str(), 1), c.setStatus) << c.value.size() << " units";
    if (c.setStatus != ERROR_SUCCESS) {
      // A refused name must leave no value behind.
      EXPECT_EQ(RegQueryValueExW(key, c.value.c_str(), nullptr, nullptr, nullptr, nullptr),
                ERROR_FILE_NOT_FOUND);
    }
    RegCloseKey(key);
  }
  // What was written enumerates back in buffers of the limit.
  HKEY parent = create(HKEY_CURRENT_USER, u"Long");
  std::vector<std::u16string> keys;
  // kRegMaxNameUnits + 1 units hold the longest name plus its terminator, the smallest buffer that
  // must always suffice.
  WCHAR name[kRegMaxNameUnits + 1];
  for (DWORD i = 0;; ++i) {
    DWORD units = kRegMaxNameUnits + 1;
    const LONG status = RegEnumKeyExW(parent, i, name, &units, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS) << "key " << i;
    keys.emplace_back(name, units);
  }
  // Creation order: longest, wide, then k, which the fourth case only opened again. The refused
  // path under a adds nothing.
  EXPECT_TRUE(keys == (std::vector<std::u16string>{longest, wide, u"k"})) << keys.size() << " keys";
  // Each of these keys holds one value named like the key itself, and that name must come back
  // whole in the same buffer.
  for (const std::u16string& k : {longest, wide}) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(parent, k.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD units = kRegMaxNameUnits + 1;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &units, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(std::u16string(name, units) == k) << units << " units";
    RegCloseKey(key);
  }
  RegCloseKey(parent);
}

// What cedevice reg set accepts, export gives back; longer names are refused
// where they are written.
TEST(CeReg, CedeviceRegExportsEveryNameItAccepts) {
  CeDeviceRoot root;
  const std::string r = root.path();
  const std::string longest(kRegMaxNameUnits, 'n');
  // 300 units, over the limit.
  const std::string over(300, 'n');
  // Closes this process's connection, so that nothing of an earlier root stays open while the
  // batch works on this one.
  vsCeReg_reset();
  // A refused name ends with status 1 and a message naming the stage that refused it: writing the
  // value or creating the key. Names at the limit are written and exported back in full, each key
  // as a bracketed header followed by its values.
  runSteps({
      {{"reg", r, "set", "HKCU\\Long", over, "dword", "1"}, 1, "cedevice reg: writing the value: error 87\n"},
      {{"reg", r, "set", "HKCU\\Long\\" + over, "v", "dword", "1"},
       1,
       "cedevice reg: creating the key: error 87\n"},
      {{"reg", r, "set", "HKCU\\Long", longest, "dword", "1"}, 0, ""},
      {{"reg", r, "set", "HKCU\\Long\\" + longest, "v", "sz", "x"}, 0, ""},
      {{"reg", r, "export", "HKCU\\Long"},
       0,
       "[HKCU\\Long]\n" + longest + "=dword:1\n[HKCU\\Long\\" + longest + "]\nv=sz:x\n"},
      {{"reg", r, "export"}, 0, std::nullopt},  // the whole registry exports too
  });
}

TEST(CeReg, ValuesSurviveReopening) {
  CeDeviceRoot root;
  HKEY key = create(HKEY_LOCAL_MACHINE, u"Device");
  ASSERT_EQ(setDword(key, u"UILanguage", 0x409), ERROR_SUCCESS);
  RegCloseKey(key);
  // Closing the connection makes the next call reopen the database file, so the value must come
  // from disk. Key and value are then looked up in another case.
  vsCeReg_reset();
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"device", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD word = 0, size = 4;
  ASSERT_EQ(RegQueryValueExW(key, u"uilanguage", nullptr, nullptr, reinterpret_cast<BYTE*>(&word), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(word, 0x409u);
  RegCloseKey(key);
}

TEST(CeReg, TwoProcessesWriteTheSameKeys) {
  CeDeviceRoot root;
  CeChild a, b;
  // Two processes each write 1000 values into the same key, spelled in different case. Their
  // writes queue on the database lock, so neither reports a failure and all 2000 values are
  // present afterwards.
  ASSERT_TRUE(vsCeTest_spawn({peer(), "regwrite", "Shared\\Key", "a", "1000"}, &a));
  ASSERT_TRUE(vsCeTest_spawn({peer(), "regwrite", "shared\\KEY", "b", "1000"}, &b));
  const CeChildResult ra = vsCeTest_finish(&a);
  const CeChildResult rb = vsCeTest_finish(&b);
  EXPECT_EQ(ra.status, 0) << ra.output;
  EXPECT_EQ(rb.status, 0) << rb.output;
  EXPECT_EQ(ra.output, "failures 0\n");
  EXPECT_EQ(rb.output, "failures 0\n");
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Shared\\Key", 0, KEY_READ, &key), ERROR_SUCCESS);
  int found = 0;
  for (const char* tag : {"a", "b"})
    for (int i = 0; i < 1000; ++i) {
      const std::string name = std::string(tag) + "_" + std::to_string(i);
      // Widening each ASCII character is enough for these names.
      const std::u16string wide(name.begin(), name.end());
      DWORD word = 0, size = 4;
      if (RegQueryValueExW(key, wide.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&word), &size) ==
              ERROR_SUCCESS &&
          word == static_cast<DWORD>(i))
        ++found;
      else
        ADD_FAILURE() << "lost " << name;
    }
  EXPECT_EQ(found, 2000);
  RegCloseKey(key);
}

TEST(CeReg, KeyDeletedByAnotherProcess) {
  CeDeviceRoot root;
  HKEY key = create(HKEY_CURRENT_USER, u"Doomed\\Child");
  // Another process deletes the parent; the handle held here to Child then gets ERROR_KEY_DELETED
  // for both writes and reads.
  const CeChildResult r = vsCeTest_run({peer(), "regdelete", "Doomed"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(setDword(key, u"v", 1), ERROR_KEY_DELETED);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  RegCloseKey(key);
}

// A registry that holds its tables and root keys opens without a write: a
// process reads it while another connection holds the write lock. A root
// key's row that has gone is written back by the next process that opens it.
TEST(CeReg, OpeningAWholeRegistryDoesNotWrite) {
  CeDeviceRoot root;
  RegCloseKey(create(HKEY_LOCAL_MACHINE, u"Device"));
  // With no open connection here, the next call must open the file afresh while other holds the
  // write lock.
  vsCeReg_reset();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(root.host(".ce/registry.db").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  // other takes the write lock and keeps it, so an open that needed a write transaction would have
  // to wait for it.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  HKEY key = nullptr;
  // Succeeds because the tables and every root row are present, so opening only reads.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"device", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // Removing one root row and committing, which also frees the lock, makes the next open write the
  // schema again.
  ASSERT_EQ(sqlite3_exec(other, "DELETE FROM regkeys WHERE parent = 0 AND name = 'HKEY_USERS'; COMMIT",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  vsCeReg_reset();
  // This open finds a root row missing and restores it in its own write transaction.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"device", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  sqlite3_stmt* roots = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v3(other, "SELECT count(*) FROM regkeys WHERE parent = 0", -1, 0, &roots, nullptr),
      SQLITE_OK);
  ASSERT_EQ(sqlite3_step(roots), SQLITE_ROW);
  // Four root rows again.
  EXPECT_EQ(sqlite3_column_int64(roots, 0), 4);
  sqlite3_finalize(roots);
  sqlite3_close(other);
}

TEST(CeReg, GarbageDatabaseIsBadDb) {
  CeDeviceRoot root;
  // The connection is closed before its files are replaced.
  vsCeReg_reset();
  // The WAL and shared-memory files are removed too, so nothing of the old database remains.
  for (const char* suffix : {"", "-wal", "-shm"})
    std::remove(root.host(std::string(".ce/registry.db") + suffix).c_str());
  // 8192 bytes that do not form an SQLite file.
  std::ofstream(root.host(".ce/registry.db"), std::ios::binary) << std::string(8192, 'G');
  HKEY key;
  // Opening fails with ERROR_BADDB alike for reads, for writes and for a root handle.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_BADDB);
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"X", 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_BADDB);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, u"v", nullptr, nullptr, nullptr, &size), ERROR_BADDB);
}

TEST(CeReg, CedeviceInitAndReg) {
  CeDeviceRoot root;
  const std::string r = root.path();
  // Every wrong use of cedevice prints this text and ends with status 2.
  const char* const kUsage =
      "usage: cedevice init ROOT [--link CEPATH=FILE]... [--phone NUMBER] [--smsc HOST:PORT] [--tz NAME]\n"
      "                     [--no-host-roots]\n"
      "       cedevice reg ROOT get KEY NAME\n"
      "       cedevice reg ROOT set KEY NAME sz|dword VALUE\n"
      "       cedevice reg ROOT del KEY [NAME]\n"
      "       cedevice reg ROOT export [KEY]\n"
      "       cedevice cert ROOT add root|my FILE\n"
      "       cedevice serve ROOT [--foreground] [--display none|sdl]\n"
      "       cedevice run ROOT MODULE [CMDLINE]\n"
      "       cedevice windows ROOT\n"
      "       cedevice wait ROOT [--class C] [--title T] [--gone] [--foreground] [--timeout MS]\n"
      "                     [--pixel X,Y=RRGGBB]... [--screen NAME.png] [--still MS]\n"
      "       cedevice post ROOT (HWND | --class C) MSG WPARAM LPARAM\n"
      "       cedevice log ROOT [--debug]\n"
      "       cedevice state ROOT\n"
      "       cedevice stop ROOT\n"
      "       cedevice key ROOT SPEC...\n"
      "       cedevice pointer ROOT X Y [tap|down|up|move]\n"
      "       cedevice screenshot ROOT OUT.png [--presented]\n"
      "       cedevice batch\n";
  vsCeReg_reset();
  // The first reads see values the root starts with. Values set before init are still there after
  // it, while init with --phone or --smsc writes those values. Malformed options, a missing option
  // argument or an unknown command give the usage text, and a deleted value reads back as an error
  // with status 1.
  runSteps({
      {{"reg", r, "get", "HKCU\\Software\\Vostel", "Vostel_Dir"}, 0, "\\Program Files\\Vostel\n"},
      {{"reg", r, "get", "HKCU\\Software\\Vostel", "TraceLog"}, 0, "0\n"},
      {{"reg", r, "set", "HKCU\\Software\\Vostel", "TraceLog", "dword", "1"}, 0, ""},
      {{"reg", r, "set", "HKLM\\Device\\Phone", "Number", "sz", "+7 123"}, 0, ""},
      {{"init", r}, 0, ""},
      {{"reg", r, "get", "HKCU\\Software\\Vostel", "TraceLog"}, 0, "1\n"},
      {{"reg", r, "get", "HKLM\\Device\\Phone", "Number"}, 0, "+7 123\n"},
      {{"reg", r, "export", "HKLM\\Device"},
       0,
       "[HKLM\\Device]\nUILanguage=dword:1033\n[HKLM\\Device\\Phone]\nSmscAddress=sz:127.0.0.1:5300\nNumber="
       "sz:+7 123\n"
       "[HKLM\\Device\\Audio]\nBackend=sz:sdl\n"
       "[HKLM\\Device\\Display]\nScale=dword:2\nGX=dword:1\n"},
      {{"init", r, "--no-host-roots", "--phone", "+15550001", "--smsc", "127.0.0.1:6000"}, 0, ""},
      {{"reg", r, "get", "HKLM\\Device\\Phone", "Number"}, 0, "+15550001\n"},
      {{"reg", r, "get", "HKLM\\Device\\Phone", "SmscAddress"}, 0, "127.0.0.1:6000\n"},
      {{"init", r, "--phone", "+1555x"}, 2, kUsage},
      {{"init", r, "--smsc", "localhost:5300"}, 2, kUsage},
      {{"init", r, "--smsc", "127.0.0.1:0"}, 2, kUsage},
      {{"init", r, "--phone"}, 2, kUsage},
      {{"init", r, "--no-host-roots", "--phone", "+15550001"}, 0, ""},
      {{"reg", r, "del", "HKLM\\Device\\Phone", "Number"}, 0, ""},
      {{"reg", r, "get", "HKLM\\Device\\Phone", "Number"}, 1, "cedevice reg: reading the value: error 2\n"},
      {{"reg", r, "del", "HKLM\\Device"}, 0, ""},
      {{"reg", r, "get", "HKXX\\a", "b"}, 2, "cedevice reg: unknown root key in \"HKXX\\a\"\n"},
      {{"reg", r, "set", "HKCU\\a", "b", "dword", "x"}, 2, "cedevice reg: \"x\" is no DWORD\n"},
      {{"frob"}, 2, kUsage},
  });
}

}  // namespace

}  // namespace regapi_test
