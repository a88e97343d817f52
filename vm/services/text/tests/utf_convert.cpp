// Converts texts with both UTF-16 <-> UTF-8 converters of the system (the
// VM's vsCharConv_ steps and the host's vsUtf_ functions), checks that they
// agree, and writes the results, for utf8_differential.py. One process
// serves a whole run: standard input holds requests, one after another,
//
//   to-utf8 N\n  and N bytes of UTF-16LE     (answered with UTF-8)
//   to-utf16 N\n and N bytes of UTF-8        (answered with UTF-16LE)
//
// and each is answered on standard output, in order, with "ok N\n" and the N
// bytes of the result, or "error REASON\n" when the two converters disagree
// or either reports a failure. A request that cannot be read ends the
// program with status 1 and the reason on standard error; end of input ends
// it with status 0.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "vm/core/natives/char_conv.h"
#include "vm/services/text/utf.h"

namespace {

// The longest text a request may hold (the tests' longest is 120,000 bytes).
constexpr size_t kMaxTextBytes = size_t{1} << 24;

// A request's conversion: the result, or the reason it has none.
struct Result {
  std::vector<uint8_t> bytes;
  const char* error = nullptr;
};

Result fail(const char* what) {
  Result r;
  r.error = what;
  return r;
}

Result toUtf8(const std::vector<uint8_t>& in) {
  // One spare unit, so that an empty text has a source too.
  std::vector<uint16_t> units(in.size() / 2 + 1);
  for (size_t i = 0; i + 1 < units.size(); ++i)
    units[i] = static_cast<uint16_t>(in[2 * i] | (in[2 * i + 1] << 8));
  int32_t count = static_cast<int32_t>(units.size()) - 1;
  std::vector<uint8_t> vm(3 * units.size());
  std::vector<uint8_t> host(vm.size());
  int32_t vmLength = 0;
  int32_t errors = 0;
  int32_t vmResult = vsCharConv_utf16ToUtf8(units.data(), 0, count, vm.data(), 0,
                                            static_cast<int32_t>(vm.size()), &vmLength, &errors, 0);
  int32_t hostLength = 0;
  int32_t hostResult =
      vsUtf_utf16ToUtf8(units.data(), count, host.data(), static_cast<int32_t>(host.size()), &hostLength);
  if (vmResult != count || errors != 0) return fail("vsCharConv_utf16ToUtf8 did not convert everything");
  if (hostResult != count) return fail("vsUtf_utf16ToUtf8 did not convert everything");
  if (vsUtf_utf16ToUtf8Length(units.data(), count) != hostLength)
    return fail("vsUtf_utf16ToUtf8Length differs");
  if (vmLength != hostLength || std::memcmp(vm.data(), host.data(), static_cast<size_t>(vmLength)) != 0) {
    return fail("the two encoders differ");
  }
  Result r;
  r.bytes.assign(vm.begin(), vm.begin() + vmLength);
  return r;
}

Result toUtf16(std::vector<uint8_t> in) {
  int32_t count = static_cast<int32_t>(in.size());
  in.push_back(0);  // so that an empty text has a source too
  std::vector<uint16_t> vm(in.size() + 1);
  std::vector<uint16_t> host(vm.size());
  int32_t vmLength = 0;
  int32_t errors = 0;
  int32_t vmResult = vsCharConv_utf8ToUtf16(in.data(), 0, count, vm.data(), 0,
                                            static_cast<int32_t>(vm.size()), &vmLength, nullptr, &errors, 0);
  int32_t hostLength = 0;
  int32_t replaced = 0;
  int32_t hostResult = vsUtf_utf8ToUtf16(in.data(), count, host.data(), static_cast<int32_t>(host.size()),
                                         &hostLength, &replaced, 0);
  if (vmResult != count || errors != 0) return fail("vsCharConv_utf8ToUtf16 did not convert everything");
  if (hostResult != count || replaced != 0) return fail("vsUtf_utf8ToUtf16 did not convert everything");
  if (vsUtf_utf8ToUtf16Length(in.data(), count) != hostLength) return fail("vsUtf_utf8ToUtf16Length differs");
  if (vmLength != hostLength ||
      std::memcmp(vm.data(), host.data(), static_cast<size_t>(vmLength) * sizeof(uint16_t)) != 0) {
    return fail("the two decoders differ");
  }
  Result r;
  for (int32_t i = 0; i < vmLength; ++i) {
    r.bytes.push_back(static_cast<uint8_t>(vm[i] & 0xFF));
    r.bytes.push_back(static_cast<uint8_t>(vm[i] >> 8));
  }
  return r;
}

}  // namespace

int main() {
  for (;;) {
    char mode[16];
    size_t size = 0;
    const int fields = std::scanf("%15s %zu", mode, &size);
    if (fields == EOF) return 0;
    if (fields != 2 || std::getchar() != '\n' || size > kMaxTextBytes) {
      std::fprintf(stderr, "utf_convert: a request is MODE LENGTH and a newline\n");
      return 1;
    }
    std::vector<uint8_t> in(size);
    if (std::fread(in.data(), 1, size, stdin) != size) {
      std::fprintf(stderr, "utf_convert: a request's text ends early\n");
      return 1;
    }
    Result r;
    if (std::strcmp(mode, "to-utf8") == 0) {
      r = toUtf8(in);
    } else if (std::strcmp(mode, "to-utf16") == 0) {
      r = toUtf16(std::move(in));
    } else {
      std::fprintf(stderr, "utf_convert: the modes are to-utf8 and to-utf16\n");
      return 1;
    }
    if (r.error != nullptr) {
      std::printf("error %s\n", r.error);
    } else {
      std::printf("ok %zu\n", r.bytes.size());
      std::fwrite(r.bytes.data(), 1, r.bytes.size(), stdout);
    }
  }
}
