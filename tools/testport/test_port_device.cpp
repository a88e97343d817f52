// The device stand-ins of the test port (see test_port.h): each writes one
// trace line naming itself and its arguments.
#include <string>

#include "port/device.h"
#include "port/trace.h"
#include "tools/testport/test_port.h"

void JkDeviceNotifyAppInactive() { TracePrintfA("JkDeviceNotifyAppInactive()\n"); }

int32_t JkDeviceStopVibration() {
  TracePrintfA("JkDeviceStopVibration()\n");
  return 1;
}

int32_t JkDeviceStopBacklightFlash() {
  TracePrintfA("JkDeviceStopBacklightFlash()\n");
  return 1;
}

// Weak: the host's soft-key functions (port_host_ui) replace it.
__attribute__((weak)) void JkSoftkeyResetLabels() { TracePrintfA("JkSoftkeyResetLabels()\n"); }

// Only types 0 to 4 answer 1; for example, 5 or -1 answer 0.
int32_t JkDevicePlayAlertSound(int32_t type) {
  TracePrintfA("JkDevicePlayAlertSound(%d)\n", type);
  return type >= 0 && type <= 4 ? 1 : 0;
}

namespace {

// The most units a url may have and still answer 2; the url is traced no further than this.
constexpr int32_t kMaxRequestUnits = 256;

// Compares the url's leading units with the lower-case scheme, folding only ASCII A to Z in the
// url. For example, "HTTP:x" matches "http:". A url shorter than the scheme answers false.
bool hasScheme(const uint16_t* url, int32_t count, const char* scheme) {
  int32_t i = 0;
  for (; scheme[i] != '\0'; ++i) {
    if (i >= count) return false;
    uint16_t unit = url[i];
    if (unit >= 'A' && unit <= 'Z') unit = static_cast<uint16_t>(unit + ('a' - 'A'));
    if (unit != static_cast<uint8_t>(scheme[i])) return false;
  }
  return true;
}

}  // namespace

// A null url answers 1 whatever the count. Otherwise the answer is 2 only for 1 to 256 units
// starting with "http:" or "tel:", else 0. A negative count traces an empty url and answers 0.
int32_t JkPlatformRequest(const uint16_t* url, int32_t count) {
  int32_t result = 0;
  std::string text;
  if (url == nullptr) {
    result = 1;
  } else {
    for (int32_t i = 0; i < count && i <= kMaxRequestUnits; ++i)
      text.push_back(url[i] < 0x80 ? static_cast<char>(url[i]) : '?');
    if (count >= 1 && count <= kMaxRequestUnits && (hasScheme(url, count, "http:") || hasScheme(url, count, "tel:")))
      result = 2;
  }
  TracePrintfA("JkPlatformRequest(%s, %d) = %d\n", url == nullptr ? "null" : text.c_str(), count, result);
  return result;
}
