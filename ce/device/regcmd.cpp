// The registry sub-command (see regcmd.h).
#include "ce/device/regcmd.h"

#include <stdlib.h>

#include <cstdio>
#include <cstring>

#include "ce/base/codepage.h"
#include "ce/base/lasterror.h"
#include "ce/reg/regapi.h"
#include "ce/reg/regdb.h"

namespace {

std::u16string lWide(const std::string& text) {
  // Converts UTF-8 to UTF-16 in the usual two calls: the first, with no output buffer, returns the
  // unit count, and the second fills a string of exactly that size. The length is passed
  // explicitly, so no terminator is counted or converted. Empty text gives n = 0 and returns an
  // empty string without the second call.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// The reverse conversion, also in two calls. The unit count is explicit, so the text need not be
// terminated; the enumeration in lExport relies on this when it passes the name length it got
// back.
std::string lNarrow(const char16_t* text, size_t units) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(units), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(units), out.data(), n, nullptr, nullptr);
  return out;
}

// Splits "HKCU\a\b" into its root handle and the sub-key "a\b".
bool lParseKey(const std::string& path, HKEY* root, std::u16string* subKey, std::string* rootName) {
  // Without a backslash, find gives npos and substr keeps the whole path, so "HKCU" alone names
  // the root key itself with an empty sub-key.
  const size_t slash = path.find('\\');
  const std::string head = path.substr(0, slash);
  for (const RegRoot& entry : kRegRoots) {
    // A root matches by its short or its full table name, ignoring case. Whichever spelling
    // matched, rootName gets the short form.
    if (strcasecmp(head.c_str(), entry.shortName) == 0 || strcasecmp(head.c_str(), entry.name) == 0) {
      *root = reinterpret_cast<HKEY>(uintptr_t{entry.handle});
      *subKey = slash == std::string::npos ? u"" : lWide(path.substr(slash + 1));
      *rootName = entry.shortName;
      return true;
    }
  }
  // Nothing matched: the message goes to stderr, and the callers turn false into exit status 2.
  std::fprintf(stderr, "cedevice reg: unknown root key in \"%s\"\n", path.c_str());
  return false;
}

// Reports a failed registry call with its status and returns 1. Registry failures exit with 1,
// while usage and argument errors exit with 2.
int lError(const char* what, LONG status) {
  std::fprintf(stderr, "cedevice reg: %s: error %ld\n", what, static_cast<long>(status));
  return 1;
}

// The printed form of a value.
std::string lShow(DWORD type, const std::vector<BYTE>& data, bool tagged) {
  // Both string types are read as UTF-16 units. An odd last byte is dropped, and only trailing
  // NULs are trimmed, so the separators inside a multi-string stay in the text.
  if (type == REG_SZ || type == REG_MULTI_SZ) {
    std::u16string text(data.size() / 2, u'\0');
    std::memcpy(text.data(), data.data(), text.size() * 2);
    while (!text.empty() && text.back() == 0)
      text.pop_back();
    return (tagged ? "sz:" : "") + lNarrow(text.data(), text.size());
  }
  // A DWORD prints in decimal only when it has exactly 4 bytes; any other size falls through to
  // hex.
  if (type == REG_DWORD && data.size() == 4) {
    DWORD value;
    std::memcpy(&value, data.data(), 4);
    return (tagged ? "dword:" : "") + std::to_string(value);
  }
  // Every other value prints as two lowercase hex digits per byte, so bytes 01 AB give "01ab", or
  // "hex:01ab" when tagged for export.
  std::string hex = tagged ? "hex:" : "";
  // Room for two digits and snprintf's terminator.
  char byte[3];
  for (BYTE b : data) {
    std::snprintf(byte, sizeof byte, "%02x", b);
    hex += byte;
  }
  return hex;
}

LONG lRead(HKEY key, const char16_t* name, DWORD* type, std::vector<BYTE>* data) {
  // The first query passes no buffer and only learns the type and the size; the second reads into
  // a buffer of that size. Any failing status is returned unchanged to the caller.
  DWORD size = 0;
  LONG status = RegQueryValueExW(key, name, nullptr, type, nullptr, &size);
  if (status != ERROR_SUCCESS)
    return status;
  data->assign(size, 0);
  return RegQueryValueExW(key, name, nullptr, type, data->data(), &size);
}

int lGet(HKEY root, const std::u16string& subKey, const std::string& name) {
  HKEY key;
  // The key is opened read-only. It is closed before the read status is checked, so it is closed
  // on both paths.
  LONG status = RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, &key);
  if (status != ERROR_SUCCESS)
    return lError("opening the key", status);
  DWORD type = 0;
  std::vector<BYTE> data;
  status = lRead(key, lWide(name).c_str(), &type, &data);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS)
    return lError("reading the value", status);
  // Untagged, so a get prints only the bare value.
  std::printf("%s\n", lShow(type, data, false).c_str());
  return 0;
}

int lSet(HKEY root, const std::u16string& subKey, const std::string& name, const std::string& kind,
         const std::string& value) {
  // The value's bytes are built before the registry is touched, so a bad kind or number exits with
  // 2 and creates no key.
  std::vector<BYTE> data;
  DWORD type;
  if (kind == "sz") {
    const std::u16string text = lWide(value);
    // The stored string includes its terminator: "ab" becomes (2 + 1) * 2 = 6 bytes, the last two
    // of them zero.
    data.resize((text.size() + 1) * 2, 0);
    std::memcpy(data.data(), text.data(), text.size() * 2);
    type = REG_SZ;
  } else if (kind == "dword") {
    char* end = nullptr;
    // Base 0 accepts the C prefixes: "0x10" and "16" both give 16, and "010" gives 8.
    const unsigned long number = std::strtoul(value.c_str(), &end, 0);
    // Rejects empty text, trailing characters ("12abc" stops at 'a') and anything above 32 bits.
    if (value.empty() || *end != '\0' || number > 0xFFFFFFFFul) {
      std::fprintf(stderr, "cedevice reg: \"%s\" is no DWORD\n", value.c_str());
      return 2;
    }
    const DWORD word = static_cast<DWORD>(number);
    data.resize(4);
    std::memcpy(data.data(), &word, 4);
    type = REG_DWORD;
  } else {
    std::fprintf(stderr, "cedevice reg: type must be sz or dword\n");
    return 2;
  }
  HKEY key;
  // RegCreateKeyExW opens the key if it exists and creates it otherwise, so set also builds a
  // missing path.
  LONG status = RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS)
    return lError("creating the key", status);
  status = RegSetValueExW(key, lWide(name).c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? 0 : lError("writing the value", status);
}

int lDelete(HKEY root, const std::u16string& subKey, const std::vector<std::string>& rest) {
  // Without a value name the key itself is deleted.
  if (rest.empty()) {
    const LONG status = RegDeleteKeyW(root, subKey.c_str());
    return status == ERROR_SUCCESS ? 0 : lError("deleting the key", status);
  }
  HKEY key;
  LONG status = RegOpenKeyExW(root, subKey.c_str(), 0, KEY_ALL_ACCESS, &key);
  if (status != ERROR_SUCCESS)
    return lError("opening the key", status);
  // With a name, only that value goes. Only the first name is used; the dispatcher allows at most
  // one.
  status = RegDeleteValueW(key, lWide(rest[0]).c_str());
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? 0 : lError("deleting the value", status);
}

// Prints one section per key: a "[path]" header, then "name=tagged value" lines, then each
// sub-key's section, depth first, with the child's name appended after a backslash. The first
// failing call stops the whole export and its status is returned.
LONG lExport(HKEY key, const std::string& path) {
  std::printf("[%s]\n", path.c_str());
  for (DWORD i = 0;; ++i) {
    // One unit more than the longest name, for the terminator.
    WCHAR name[kRegMaxNameUnits + 1];
    // Reset on each pass because the call overwrites it with the length it copied.
    DWORD units = kRegMaxNameUnits + 1;
    DWORD size = 0;
    // No data buffer and a zero size: only the name is enumerated here, and lRead then reads the
    // value by that name.
    LONG status = RegEnumValueW(key, i, name, &units, nullptr, nullptr, nullptr, &size);
    if (status == ERROR_NO_MORE_ITEMS)
      break;
    if (status != ERROR_SUCCESS)
      return status;
    DWORD type = 0;
    std::vector<BYTE> data;
    status = lRead(key, name, &type, &data);
    if (status != ERROR_SUCCESS)
      return status;
    std::printf("%s=%s\n", lNarrow(name, units).c_str(), lShow(type, data, true).c_str());
  }
  // The sub-key loop ends only through its returns: ERROR_NO_MORE_ITEMS is success, and any other
  // error passes up.
  for (DWORD i = 0;; ++i) {
    WCHAR name[kRegMaxNameUnits + 1];
    DWORD units = kRegMaxNameUnits + 1;
    LONG status = RegEnumKeyExW(key, i, name, &units, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS)
      return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS)
      return status;
    HKEY child;
    status = RegOpenKeyExW(key, name, 0, KEY_READ, &child);
    if (status != ERROR_SUCCESS)
      return status;
    status = lExport(child, path + "\\" + lNarrow(name, units));
    // The child is closed whether or not its subtree exported.
    RegCloseKey(child);
    if (status != ERROR_SUCCESS)
      return status;
  }
}

int lExportCommand(const std::vector<std::string>& rest) {
  std::vector<std::string> keys;
  // With no argument, every root in the table is exported, in table order and by its short name.
  if (rest.empty())
    for (const RegRoot& entry : kRegRoots)
      keys.emplace_back(entry.shortName);
  else
    keys.push_back(rest[0]);
  for (const std::string& path : keys) {
    HKEY root;
    std::u16string subKey;
    std::string rootName;
    // An unknown root returns 2, and no section for that root is printed.
    if (!lParseKey(path, &root, &subKey, &rootName))
      return 2;
    HKEY key;
    LONG status = RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS)
      return lError("opening the key", status);
    status = lExport(key, path);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
      return lError("reading the registry", status);
  }
  return 0;
}

int lUsage() {
  // ROOT is the device root passed to the command, not a registry root key.
  std::fprintf(stderr,
               "usage: cedevice reg ROOT get KEY NAME | set KEY NAME sz|dword VALUE | del KEY [NAME] | "
               "export [KEY]\n");
  // Status 2 marks a usage error, apart from the 1 of a failed registry call.
  return 2;
}

}  // namespace

int vsCeDevice_reg(const std::string& root, const std::vector<std::string>& arguments) {
  if (arguments.empty())
    return lUsage();
  // CE_ROOT is set before vsCeReg_reset runs, so the reset happens with the chosen device root in
  // the environment.
  setenv("CE_ROOT", root.c_str(), 1);
  vsCeReg_reset();
  const std::string& verb = arguments[0];
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  // Export takes zero or one key; "export a b" falls through to the usage text.
  if (verb == "export" && rest.size() <= 1)
    return lExportCommand(rest);
  HKEY key;
  std::u16string subKey;
  std::string rootName;
  // Every other verb needs at least a key.
  if (rest.empty())
    return lUsage();
  if (verb == "get" && rest.size() == 2)
    return lParseKey(rest[0], &key, &subKey, &rootName) ? lGet(key, subKey, rest[1]) : 2;
  if (verb == "set" && rest.size() == 4)
    return lParseKey(rest[0], &key, &subKey, &rootName) ? lSet(key, subKey, rest[1], rest[2], rest[3]) : 2;
  // "del KEY" deletes the key and "del KEY NAME" deletes one value; the names after the key are
  // passed on as lDelete's list.
  if (verb == "del" && rest.size() <= 2)
    return lParseKey(rest[0], &key, &subKey, &rootName)
               ? lDelete(key, subKey, std::vector<std::string>(rest.begin() + 1, rest.end()))
               : 2;
  return lUsage();
}
