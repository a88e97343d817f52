// The push-registry porting functions over SentrelLib (see jk_push.h).
//
// Every string SentrelLib allocates is freed on every path. An alarm's
// previous time is read from the daemon's alarm keys before the new alarm
// is handed over, which then replaces the pending one of the same entry
// text in the daemon.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "port/jk_push.h"
#include "port/support/regread.h"
#include "port/trace.h"
#include "port/wma_text.h"
#include "sentrel/client/sentrellib.h"
#include "sentrel/common/errors.h"
#include "sentrel/pushstore.h"
#include "storage/suitestore.h"

namespace {

// Maps the push-registry calls onto the push daemon. A connection's SMS URL gives the daemon port.
// The suite's name and vendor give the suite number that goes into the command line. Vendor, name
// and class are joined by TABs into the entry text the daemon keeps beside each registration.
// Lookups read a port's registration back, split its entry text into fields and hand them to the
// list helpers, while listing walks the daemon's comma-separated URLs and filters them by suite
// and by pending data. Alarms use the same entry text, so a pending alarm is matched to its class
// by that text alone.
constexpr char16_t kScheme[] = u"sms://";
// The length of kScheme without its terminating 0; isSms compares exactly this many units.
constexpr size_t kSchemeUnits = 6;
// FILETIME units (100 ns since 1601) at 1970-01-01, and per millisecond.
constexpr uint64_t kUnixEpochFileTime = 116444736000000000ull;
// With 10000 units per millisecond, an alarm stored at kUnixEpochFileTime + 15000000 reads back as
// 1500 ms after 1970.
constexpr uint64_t kFileTimePerMs = 10000;

std::u16string text(const JkPushText& t) {
  // A null pointer and a length of 0 or less both give the empty string, so callers need no
  // separate check.
  if (t.chars == nullptr || t.length <= 0) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(t.chars), static_cast<size_t>(t.length));
}

std::string utf8(const std::u16string& s) {
  // The suite index, the URL parser and the trace all take UTF-8 bytes, so every UTF-16 text
  // passes through here first.
  return vsWmaText_toUtf8(reinterpret_cast<const uint16_t*>(s.data()), s.size());
}

// A SentrelLib string, freed here; empty for null.
std::u16string adopt(WCHAR* s) {
  // The string is copied up to its terminating 0 before the free; free of null does nothing, so a
  // string the daemon left unset costs nothing.
  std::u16string out = s == nullptr ? std::u16string() : std::u16string(s);
  std::free(s);
  return out;
}

// Whether the URL begins with "sms://" in any letter case.
bool isSms(const std::u16string& url) {
  if (url.size() < kSchemeUnits) return false;
  for (size_t i = 0; i < kSchemeUnits; ++i) {
    char16_t c = url[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kScheme[i]) return false;
  }
  return true;
}

// The URL's port (the messaging URL grammar), -1 when it is not an SMS URL
// or has no port.
int32_t portOf(const std::u16string& url) {
  const std::string bytes = utf8(url);
  WmaUrl parsed;
  // A URL the grammar rejects gives -1 without reading parsed.
  return vsWmaUrl_parse(bytes.data(), bytes.size(), &parsed) ? parsed.port : -1;
}

// The suite's number, or -1 (traced) when none has this name and vendor.
int32_t findSuite(const JkPushSuite& suite) {
  const std::string name = utf8(text(suite.name));
  const std::string vendor = utf8(text(suite.vendor));
  // ojms_findSuite takes the name first, then the vendor.
  const int32_t id = ojms_findSuite(name.c_str(), vendor.c_str());
  if (id < 0) TracePrintfA("No such suite: %s %s\n", name.c_str(), vendor.c_str());
  return id;
}

// "vendor\tname\tclass".
std::u16string entryText(const JkPushSuite& suite, const JkPushText& midlet) {
  return text(suite.vendor) + u"\t" + text(suite.name) + u"\t" + text(midlet);
}

std::u16string commandLine(int32_t suite) {
  // Suite 7 gives "-N 7"; widening each byte to a UTF-16 unit works because the text is ASCII
  // digits and letters.
  const std::string line = "-N " + std::to_string(suite);
  return std::u16string(line.begin(), line.end());
}

std::u16string programPath() {
  // The executable named in every registration and alarm lies under the install directory read
  // from the current user's registry.
  return RegReadString(HKEY_CURRENT_USER, u"Software\\Vostel", u"Vostel_Dir") + u"\\Vostel_AMS.exe";
}

// The entry text's fields at TABs: vendor, name, class (missing ones empty).
std::vector<std::u16string> fields(const std::u16string& entry) {
  std::vector<std::u16string> out(3);
  size_t field = 0;
  for (char16_t c : entry) {
    // Only the first two TABs split: "V\tN\tC\tX" gives V, N and "C\tX", and text without any TAB
    // fills only the vendor.
    if (c == u'\t' && field < 2) {
      ++field;
      continue;
    }
    out[field] += c;
  }
  return out;
}

JkPushText pair(const std::u16string& s) {
  // The pair points into s, so it stays valid only while s lives unchanged.
  return {reinterpret_cast<const uint16_t*>(s.data()), static_cast<int32_t>(s.size())};
}

// A registration's four strings: 1 with them, or the daemon's answer.
struct Arguments {
  std::u16string module, commandLine, filter, other;
};
int registration(int32_t port, const std::u16string& url, Arguments* out) {
  SentrelPushArgs args{};
  // The daemon fills the four strings; each is adopted and freed below whatever the answer, so
  // none outlives this call.
  const int answer = Sentrel_PushGetRegPortArguments(static_cast<uint16_t>(port), &args);
  out->module = adopt(args.module);
  out->commandLine = adopt(args.commandLine);
  out->filter = adopt(args.filter);
  out->other = adopt(args.other);
  if (answer == SentrelError_Succeeded)
    TracePrintfA("%s, cmdLine = %s, otherInfo=%s\n", utf8(url).c_str(), utf8(out->commandLine).c_str(),
                 utf8(out->other).c_str());
  return answer;
}

}  // namespace

int32_t JkPushRegisterConnection(const JkPushRegistration* r) {
  const std::u16string url = text(r->url);
  // Any other scheme answers kJkPushNotSms before the suite or port is looked up.
  if (!isSms(url)) return kJkPushNotSms;
  const int32_t port = portOf(url);
  // The suite is looked up even when the port is -1, so an unknown suite is still traced.
  const int32_t suite = findSuite(r->suite);
  if (suite < 0 || port < 0) return kJkPushRefused;
  const int answer =
      Sentrel_PushRegisterPort(static_cast<uint16_t>(port), programPath().c_str(), commandLine(suite).c_str(),
                               text(r->filter).c_str(), entryText(r->suite, r->midlet).c_str());
  // Any positive answer counts as registered; among the failures only an already opened port is
  // told apart.
  if (answer > 0) return kJkPushOk;
  return answer == SentrelError_PortAlreadyOpened ? kJkPushInUse : kJkPushRefused;
}

int32_t JkPushUnregisterConnection(const uint16_t* chars, int32_t length) {
  // Only the port identifies a registration here, so suite, class and filter are not compared.
  const std::u16string url = text({chars, length});
  const int32_t port = portOf(url);
  if (port < 0) return kJkPushRefused;
  const int answer = Sentrel_PushUnregisterPort(static_cast<uint16_t>(port));
  if (answer == SentrelError_Succeeded) return kJkPushOk;
  return answer == SentrelError_NoSuchPortOpened ? kJkPushNotRegistered : kJkPushRefused;
}

int32_t JkPushGetConnectionInfo(const uint16_t* chars, int32_t length, JkPushList* list) {
  const std::u16string url = text({chars, length});
  const int32_t port = portOf(url);
  if (port < 0) return kJkPushFailed;
  Arguments args;
  const int answer = registration(port, url, &args);
  // The daemon answers an unregistered port's arguments with -16.
  if (answer == SentrelError_NoSuchPortOpened || answer == SentrelError_NoSuchPortRegistered)
    return kJkPushNotRegistered;
  if (answer != SentrelError_Succeeded) return kJkPushFailed;
  // The entry text was stored as vendor, name, class, so f[2] is the class, f[1] the name and f[0]
  // the vendor.
  const std::vector<std::u16string> f = fields(args.other);
  // Every pair points into f or args, which live until this function returns.
  const JkPushInfo info{pair(f[2]), pair(args.filter), {pair(f[1]), pair(f[0])}};
  return vsPush_fillConnectionInfo(list, &info) == 1 ? kJkPushOk : kJkPushFailed;
}

int32_t JkPushListConnections(const JkPushSuite* suite, int32_t flags, JkPushList* list) {
  WCHAR* joined = nullptr;
  const int answer = Sentrel_PushListRegConns(&joined);
  // Adopted before the answer is checked, so the daemon's list is freed on failure too.
  const std::u16string all = adopt(joined);
  if (answer < 1) return kJkPushFailed;
  const std::u16string name = text(suite->name);
  const std::u16string vendor = text(suite->vendor);
  int32_t result = kJkPushOk;
  size_t start = 0;
  while (start < all.size()) {
    size_t comma = all.find(u',', start);
    // The last URL has no trailing comma; after a trailing comma, start passes the end and the
    // loop stops.
    if (comma == std::u16string::npos) comma = all.size();
    const std::u16string url = all.substr(start, comma - start);
    start = comma + 1;
    const int32_t port = portOf(url);
    // URLs that are not SMS, or whose registration cannot be read, are skipped rather than failing
    // the listing.
    if (port < 0) continue;
    Arguments args;
    if (registration(port, url, &args) != SentrelError_Succeeded) continue;
    const std::vector<std::u16string> f = fields(args.other);
    // kJkPushListThisSuite keeps only entries whose stored name and vendor both equal the given
    // suite's.
    if ((flags & kJkPushListThisSuite) != 0 && (f[1] != name || f[0] != vendor)) continue;
    // kJkPushListAvailable further keeps only ports whose receive status is exactly 1.
    if ((flags & kJkPushListAvailable) != 0 && Sentrel_CheckRecvStatus(static_cast<uint16_t>(port)) != 1)
      continue;
    // A failed queue marks the result as failed, but the remaining URLs are still queued.
    if (vsPush_queueIncoming(list, reinterpret_cast<const uint16_t*>(url.data()),
                             static_cast<int32_t>(url.size()), suite) != 1)
      result = kJkPushFailed;
  }
  return result;
}

int32_t JkPushRegisterAlarm(const JkPushAlarm* alarm, int64_t* previous) {
  *previous = 0;
  // *previous is already 0 before any return, so a refused alarm reports no previous time.
  const int32_t suite = findSuite(alarm->suite);
  if (suite < 0) return kJkPushRefused;
  const std::u16string entry = entryText(alarm->suite, alarm->midlet);
  // If several pending alarms carry the entry text, the last one read wins; a stored time before
  // 1970 is skipped.
  for (const StoredAlarm& pending : pushStore_readAlarms())
    if (pending.body.other == entry && pending.body.time >= kUnixEpochFileTime)
      *previous = static_cast<int64_t>((pending.body.time - kUnixEpochFileTime) / kFileTimePerMs);
  // The two time halves are passed on unchanged; any answer above 0 is success.
  const int answer = Sentrel_PushRegisterAlarm(alarm->timeLow, alarm->timeHigh, programPath().c_str(),
                                               commandLine(suite).c_str(), entry.c_str());
  return answer > 0 ? kJkPushOk : kJkPushFailed;
}
