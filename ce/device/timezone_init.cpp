// The device's time zone at `cedevice init` (see timezone_init.h).
#include "ce/device/timezone_init.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>

#include "ce/base/codepage.h"
#include "ce/reg/regapi.h"

namespace {

constexpr const char16_t* kTimeKey = u"Time";
constexpr const char16_t* kFallbackName = u"GMT";

// Sets TZ for the scope of the object and restores it after.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

 private:
  std::optional<std::string> saved_;
};

std::string lZoneDirectory() {
  const char* dir = std::getenv("TZDIR");
  return dir != nullptr && *dir != 0 ? dir : "/usr/share/zoneinfo";
}

// The whole file, or nothing when it cannot be read.
std::optional<std::string> lRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The host's zone file: TZ names it (":" prefix allowed; absolute or under
// the zone directory), else /etc/localtime.
std::optional<std::string> lHostZoneFile() {
  const char* tz = std::getenv("TZ");
  if (tz == nullptr || *tz == 0) return lRead("/etc/localtime");
  std::string name = tz[0] == ':' ? tz + 1 : tz;
  if (name.empty()) return lRead("/etc/localtime");
  if (name.find("..") != std::string::npos) return std::nullopt;
  return lRead(name[0] == '/' ? name : lZoneDirectory() + "/" + name);
}

struct Offsets {
  long january;
  long july;
  bool operator==(const Offsets& o) const { return january == o.january && july == o.july; }
};

// Local time's offsets (seconds east) at noon UTC on 15 January and 15 July
// of this year, under the current TZ.
Offsets lOffsetsNow(int* januaryDst = nullptr, int* julyDst = nullptr) {
  tzset();  // localtime_r need not read TZ again
  const time_t now = time(nullptr);
  tm utc{};
  gmtime_r(&now, &utc);
  Offsets o{};
  for (int month : {0, 6}) {
    tm day{};
    day.tm_year = utc.tm_year;
    day.tm_mon = month;
    day.tm_mday = 15;
    day.tm_hour = 12;
    const time_t at = timegm(&day);
    tm local{};
    localtime_r(&at, &local);
    (month == 0 ? o.january : o.july) = local.tm_gmtoff;
    if (int* dst = month == 0 ? januaryDst : julyDst) *dst = local.tm_isdst;
  }
  return o;
}

Offsets lOffsetsOf(const char* zone) {
  ZoneScope scope(zone);
  return lOffsetsNow();
}

LONG lWrite(const CeTimeZone& row) {
  HKEY key;
  LONG status =
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, kTimeKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  const std::u16string name = row.standardName;
  status = RegSetValueExW(key, u"TimeZoneName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                          static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR)));
  if (status == ERROR_SUCCESS) {
    const DWORD bias = static_cast<DWORD>(-vsCeDevice_standardOffsetMinutes(row.zone));
    status = RegSetValueExW(key, u"Bias", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&bias), sizeof bias);
  }
  RegCloseKey(key);
  return status;
}

bool lNamed() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kTimeKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool named =
      RegQueryValueExW(key, u"TimeZoneName", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return named;
}

}  // namespace

int vsCeDevice_standardOffsetMinutes(const char* zone) {
  ZoneScope scope(zone);
  int januaryDst = 0, julyDst = 0;
  const Offsets o = lOffsetsNow(&januaryDst, &julyDst);
  // Daylight time is the half of the year marked so; without a mark the
  // smaller offset is standard time (zones that move their clocks back).
  long standard = januaryDst > 0 ? o.july
                  : julyDst > 0  ? o.january
                                 : (o.january < o.july ? o.january : o.july);
  return static_cast<int>(standard / 60);
}

const CeTimeZone* vsCeDevice_hostTimeZone() {
  if (const std::optional<std::string> host = lHostZoneFile()) {
    const std::string directory = lZoneDirectory();
    for (const CeTimeZone& row : kCeTimeZones) {
      const std::optional<std::string> file = lRead(directory + "/" + row.zone);
      if (file && *file == *host) return &row;
    }
  }
  const Offsets host = lOffsetsNow();
  for (const CeTimeZone& row : kCeTimeZones)
    if (lOffsetsOf(row.zone) == host) return &row;
  return vsCeTimeZone_find(kFallbackName);
}

int vsCeDevice_initTimeZone(const std::string& requested) {
  const CeTimeZone* row = nullptr;
  if (!requested.empty()) {
    row = vsCeTimeZone_find(vsCeCodepage_utf16(requested).c_str());
    if (row == nullptr) {
      std::fprintf(stderr, "cedevice init: no time zone \"%s\"\n", requested.c_str());
      return 2;
    }
  } else if (lNamed()) {
    return 0;
  } else {
    row = vsCeDevice_hostTimeZone();
  }
  const LONG status = lWrite(*row);
  if (status != ERROR_SUCCESS) {
    std::fprintf(stderr, "cedevice init: writing the time zone failed (error %u)\n",
                 static_cast<unsigned>(status));
    return 1;
  }
  return 0;
}
