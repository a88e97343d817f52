// Code pages (see codepage.h).
#include "ce/base/codepage.h"

#include <cstddef>

#include "ce/base/lasterror.h"

namespace {

// The code point given for any byte or unit sequence that cannot be decoded; the decoders still
// return how many units they consumed, so the loops keep advancing.
constexpr uint32_t kReplacement = 0xFFFD;

// CP_ACP is converted as UTF-8 too. Any other code page fails with ERROR_INVALID_PARAMETER before
// anything is read.
bool lSupported(UINT codePage) { return codePage == CP_ACP || codePage == CP_UTF8; }

bool lContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The run of ASCII units that text[0, n) starts with, the common text,
// converted unit for unit without the decoder and encoder: as many as fit in
// the room left (none when only the size is asked), then the errors the
// unit-by-unit loops give. The run's length (0 when text[0] is not ASCII),
// or -1 with the last error set.
template <typename From, typename To>
ptrdiff_t lCopyAscii(const From* text, size_t n, To* out, int room, size_t* written) {
  size_t run = 0;
  while (run < n && text[run] < 0x80)
    ++run;
  // A room of 0 means only the size is asked, so nothing is copied and the run is just counted.
  if (room > 0) {
    const size_t left = static_cast<size_t>(room) - *written;
    for (size_t k = 0; k < run && k < left; ++k)
      out[*written + k] = static_cast<To>(text[k]);
    // Example: room 10, written 8, run 5: two units are copied, then the call fails with
    // ERROR_INSUFFICIENT_BUFFER. This is the same result the unit-by-unit loops would give.
    if (run > left) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return -1;
    }
  }
  *written += run;
  // Keeps the running total within the int range that the callers return.
  if (*written > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return static_cast<ptrdiff_t>(run);
}

}  // namespace

// The text must hold at least one byte. The result is the count of bytes consumed. A malformed
// sequence gives U+FFFD and consumes only the bytes before the bad one, so the caller decodes that
// byte again as a new lead.
size_t vsCeCodepage_decodeUtf8(const unsigned char* text, size_t length, uint32_t* codePoint) {
  const unsigned char lead = text[0];
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  }
  size_t need;
  uint32_t value;
  // Only the second byte's range is narrowed per lead, which rejects overlong forms, surrogates
  // and values above U+10FFFF. Later bytes only need to be continuation bytes.
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  // Leads C0 and C1, stray continuation bytes and F5..FF all take the replacement branch. Example:
  // E0 80 80 sets low to A0, the second byte 80 fails, and one byte is consumed. Each 80 then
  // decodes alone, so the result is three U+FFFD.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    value = lead & 0x0F;
    if (lead == 0xE0)
      low = 0xA0;  // overlong
    if (lead == 0xED)
      high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    value = lead & 0x07;
    if (lead == 0xF0)
      low = 0x90;  // overlong
    if (lead == 0xF4)
      high = 0x8F;  // above U+10FFFF
  } else {
    *codePoint = kReplacement;
    return 1;
  }
  size_t used = 1;
  for (size_t i = 0; i < need; ++i) {
    if (used >= length) {
      *codePoint = kReplacement;
      return used;
    }
    const unsigned char b = text[used];
    const bool ok = i == 0 ? (b >= low && b <= high) : lContinuation(b);
    if (!ok) {
      *codePoint = kReplacement;
      return used;
    }
    // Example: E2 82 AC: the lead gives 0x2, then (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) |
    // 0x2C = 0x20AC.
    value = (value << 6) | (b & 0x3F);
    ++used;
  }
  *codePoint = value;
  return used;
}

// The text must hold at least one unit. A high surrogate followed by a low one gives one
// supplementary code point. A lone surrogate of either kind gives U+FFFD and consumes one unit.
size_t vsCeCodepage_decodeUtf16(const WCHAR* text, size_t length, uint32_t* codePoint) {
  const uint32_t first = text[0];
  if (first < 0xD800 || first > 0xDFFF) {
    *codePoint = first;
    return 1;
  }
  if (first <= 0xDBFF && length > 1 && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
    *codePoint = 0x10000 + ((first - 0xD800) << 10) + (text[1] - 0xDC00u);
    return 2;
  }
  *codePoint = kReplacement;
  return 1;
}

// The output must have room for four bytes. The decoders here only yield values up to 0x10FFFF and
// never a surrogate.
size_t vsCeCodepage_encodeUtf8(uint32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  // Example: U+1F600 encodes as F0 9F 98 80.
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

// The flags are ignored. With outUnits 0, only the needed count is returned. Any error returns 0
// with the last error set, and the units already written stay in the buffer.
int MultiByteToWideChar(UINT codePage, DWORD, const char* text, int length, WCHAR* out,
                        int outUnits) {
  if (!lSupported(codePage) || text == nullptr || length < -1 || outUnits < 0 ||
      (outUnits > 0 && out == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A length of -1 includes the terminator, which is then converted and counted. An explicit
  // length adds none.
  size_t n = length == -1 ? __builtin_strlen(text) + 1 : static_cast<size_t>(length);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t written = 0;
  for (size_t i = 0; i < n;) {
    const ptrdiff_t ascii = lCopyAscii(bytes + i, n - i, out, outUnits, &written);
    if (ascii < 0)
      return 0;
    i += static_cast<size_t>(ascii);
    // After a run of ASCII, the loop restarts at the next unit, which is either a non-ASCII byte
    // or the end.
    if (ascii > 0)
      continue;
    uint32_t cp;
    i += vsCeCodepage_decodeUtf8(bytes + i, n - i, &cp);
    const size_t units = cp >= 0x10000 ? 2 : 1;
    if (outUnits > 0) {
      if (written + units > static_cast<size_t>(outUnits)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
      }
      if (units == 2) {
        // Example: 0x1F600 - 0x10000 = 0xF600, so 0x3D gives D83D and 0x200 gives DE00.
        out[written] = static_cast<WCHAR>(0xD800 + ((cp - 0x10000) >> 10));
        out[written + 1] = static_cast<WCHAR>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        out[written] = static_cast<WCHAR>(cp);
      }
    }
    written += units;
    if (written > 0x7FFFFFFF) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  }
  return static_cast<int>(written);
}

// The default-character argument is ignored and usedDefault is always FALSE. An unpaired surrogate
// becomes the three bytes of U+FFFD instead of a default character.
int WideCharToMultiByte(UINT codePage, DWORD, const WCHAR* text, int length, char* out,
                        int outBytes, const char*, BOOL* usedDefault) {
  if (!lSupported(codePage) || text == nullptr || length < -1 || outBytes < 0 ||
      (outBytes > 0 && out == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (usedDefault != nullptr)
    *usedDefault = FALSE;
  size_t n = 0;
  if (length == -1) {
    while (text[n] != 0)
      ++n;
    ++n;
  } else {
    n = static_cast<size_t>(length);
  }
  size_t written = 0;
  for (size_t i = 0; i < n;) {
    const ptrdiff_t ascii = lCopyAscii(text + i, n - i, out, outBytes, &written);
    if (ascii < 0)
      return 0;
    i += static_cast<size_t>(ascii);
    if (ascii > 0)
      continue;
    uint32_t cp;
    i += vsCeCodepage_decodeUtf16(text + i, n - i, &cp);
    char bytes[4];
    // Example: a lone D800 decodes to U+FFFD, which is written as EF BF BD (3 bytes).
    const size_t k = vsCeCodepage_encodeUtf8(cp, bytes);
    if (outBytes > 0) {
      if (written + k > static_cast<size_t>(outBytes)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
      }
      for (size_t j = 0; j < k; ++j)
        out[written + j] = bytes[j];
    }
    written += k;
    if (written > 0x7FFFFFFF) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  }
  return static_cast<int>(written);
}

// Measures the text, then converts it into a string of exactly that size. Because the length is
// explicit, no terminator is included. An empty text or a failed measure gives an empty string.
std::string vsCeCodepage_utf8(const std::u16string& text) {
  const int length = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), n, nullptr, nullptr);
  return out;
}

// Works the same way in the other direction, so an ill-formed byte sequence comes back as U+FFFD
// units, not as an error.
std::u16string vsCeCodepage_utf16(const std::string& text) {
  const int length = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::u16string out(static_cast<size_t>(n > 0 ? n : 0), u'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), n);
  return out;
}
