// Loading and filling the texts of Vostel_AMS (see ams_strings.h).
#include "ams/ams_strings.h"

#include <new>
#include <vector>

#include "ce/res/resource.h"
#include "port/host/app_object.h"

std::u16string AmsLoadString(UINT id) {
  // A result that fills the buffer to within one unit may have been cut:
  // the buffer doubles until the string fits.
  std::vector<WCHAR> buffer;
  // The buffer is tried at 256, 512, 1024 and so on. A string of 255 units in 256 gives n = 255,
  // which is not below 255, so it is loaded again at 512.
  for (size_t size = 256;; size *= 2) {
    try {
      buffer.resize(size);
    } catch (const std::bad_alloc&) {
      // An allocation failure gives the empty text, the same as a missing string.
      return {};
    }
    const int n = LoadStringW(gAppObject.resourceInstance(), id, buffer.data(), static_cast<int>(size));
    if (n <= 0) return {};
    if (static_cast<size_t>(n) < size - 1) return std::u16string(buffer.data(), static_cast<size_t>(n));
  }
}

std::u16string AmsFormat(std::u16string_view format, std::initializer_list<AmsFormatArg> args) {
  std::u16string out;
  out.reserve(format.size());
  const AmsFormatArg* next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    // A '%' at the very end is copied as is.
    if (c != u'%' || i + 1 == format.size()) {
      out.push_back(c);
      continue;
    }
    const char16_t conversion = format[i + 1];
    if (conversion == u'%') {
      out.push_back(u'%');
      ++i;
    } else if (conversion == u's' && next != args.end() && next->isText) {
      out.append(next->text);
      ++next;
      ++i;
    } else if (conversion == u'd' && next != args.end() && !next->isText) {
      const int64_t value = next->number;
      // The int32_t number is widened to int64_t first, so negating -2147483648 gives 2147483648
      // without overflow.
      const uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
      char16_t digits[24];
      size_t n = 0;
      uint64_t rest = magnitude;
      // The do-while emits "0" for zero. Digits come out lowest first and are appended in reverse;
      // 24 units hold the at most 10 digits of a 32-bit magnitude.
      do {
        digits[n++] = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
      } while (rest != 0);
      if (value < 0) out.push_back(u'-');
      while (n > 0) out.push_back(digits[--n]);
      ++next;
      ++i;
    } else {
      // Only the '%' is copied here; the following unit is copied on the next pass.
      out.push_back(c);
    }
  }
  return out;
}

std::u16string AmsFormatString(UINT id, std::initializer_list<AmsFormatArg> args) {
  return AmsFormat(AmsLoadString(id), args);
}
