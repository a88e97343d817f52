// Any input as an install request from the application manager: a source
// record whose name is 64 bytes as given (terminated or not) and whose kind
// is a file or memory, the JAD's URL (up to 400 bytes), and the bytes of
// the file "gfs://java/in.jad" that a file source may name. The source's
// size is the file's when it names it and -1 for a name that is not a file;
// reads at any offset and size deliver only the source's own bytes; the
// JAD step then answers with terminated texts.
//
//   byte 0  bit 0: memory source; bit 1: run the JAD step
//   1-64    the source's name     65  the URL's length (x 1.5)
//   66-     the URL, then read requests (4 bytes each: offset, size),
//           their count in byte 0 bits 2-7; the rest is the file
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ce/fs/testhooks.h"
#include "ce/substrate/low_memory.h"
#include "ce/substrate/vm_word.h"
#include "storage/installer.h"
#include "storage/installrequest.h"
#include "storage/suitestore.h"
#include "storage/tests/fuzz_device.h"
#include "tests/support/fuzz_main.h"

namespace {

constexpr size_t kNameAt = 1;
constexpr size_t kUrlLengthAt = 65;
constexpr size_t kUrlAt = 66;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

int32_t jadCallback(int32_t, int32_t, void*) { return 1; }

void body(const uint8_t* data, size_t size) {
  static CeDeviceRoot& root = []() -> CeDeviceRoot& {
    CeDeviceRoot& r = vsStorageFuzz_root();
    vsCeFs_setFlushSkipped(true);
    check(ojms_init() == 0);
    return r;
  }();
  if (size < kUrlAt) return;
  const bool memory = (data[0] & 1) != 0;
  const bool runStep = (data[0] & 2) != 0;
  const size_t reads = data[0] >> 2;
  const size_t urlLength = std::min<size_t>(data[kUrlLengthAt] * 3u / 2u, size - kUrlAt);
  const std::string url(reinterpret_cast<const char*>(data + kUrlAt), urlLength);
  size_t at = kUrlAt + urlLength;
  const size_t readBytes = std::min(reads * 4, size - at);
  const uint8_t* requests = data + at;
  at += readBytes;
  const size_t fileSize = size - at;
  const uint8_t* file = data + at;
  vsStorageFuzz_put(root.host("Storage/Vostel/java/in.jad"), file, fileSize);

  OjmsSource source{};
  source.kind = memory ? kOjmsSourceMemory : kOjmsSourceFile;
  std::memcpy(source.name, data + kNameAt, sizeof source.name);
  // A memory source's block is the caller's, exactly as large as it says.
  void* block = memory ? vsLow_alloc(fileSize + 1) : nullptr;
  if (memory) {
    if (fileSize != 0) std::memcpy(block, file, fileSize);
    source.size = static_cast<uint32_t>(fileSize);
    source.data = vsWord_fromPointer(block);
  }
  const bool namesFile = !memory && std::memcmp(source.name, "in.jad", 7) == 0;
  const int32_t sourceSize = ojms_getSourceSize(&source);
  if (memory || namesFile) check(sourceSize == static_cast<int32_t>(fileSize));

  if (ojms_openSource(&source, false)) {
    check(sourceSize >= 0);
    std::vector<uint8_t> buffer;
    for (size_t i = 0; i + 4 <= readBytes; i += 4) {
      const int32_t offset = static_cast<int8_t>(requests[i]) * static_cast<int32_t>(requests[i + 1] + 1);
      const int32_t want = static_cast<int8_t>(requests[i + 2]) * static_cast<int32_t>(requests[i + 3] + 1);
      buffer.assign(static_cast<size_t>(std::max(want, 1)), 0);
      const int32_t got = ojms_readJad(buffer.data(), offset, want);
      if (offset < 0 || want < 0 || offset > sourceSize) {
        check(got == -1);
        continue;
      }
      check(got == std::min(want, sourceSize - offset));
      if ((memory || namesFile) && got > 0)
        check(std::memcmp(buffer.data(), file + offset, static_cast<size_t>(got)) == 0);
    }
    ojms_closeJadSource();
  }
  check(ojms_readJad(nullptr, 0, 0) == -1);

  if (runStep) {
    OjmsInstallInfo info{};
    ojms_requestJadInstall(&source, url.c_str(), &info, jadCallback);
    const OjmsInstallRequest& request = ojms_installRequest();
    check(strnlen(request.jadUrl, sizeof request.jadUrl) < sizeof request.jadUrl);
    for (const char* text :
         {info.name, info.version, info.vendor, info.jarUrl, info.jarSize, info.midlet1, info.configuration,
          info.profile, info.installNotify, info.newVersion, info.installedVersion})
      check(strnlen(text, kOjmsInfoText) < kOjmsInfoText);
    ojms_closeJadSource();
  }
  if (block != nullptr) vsLow_free(block);
}

}  // namespace

VS_FUZZ_TARGET(body)
