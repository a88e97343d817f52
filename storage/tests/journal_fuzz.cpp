// Any input as the journal "gfs://java/0.jnl" that a killed install left,
// beside a temporary and a record store it may name, recovered by the
// storage's start: a journal no commit could have written is dropped
// unrun, any other runs its steps and index record, and then every suite
// listed reads back with terminated texts. A second recovery that
// succeeds leaves no journal behind.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ce/fs/testhooks.h"
#include "storage/installlock.h"
#include "storage/journal.h"
#include "storage/suitestore.h"
#include "storage/tests/fuzz_device.h"
#include "tests/support/fuzz_main.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool terminated(const char* text, size_t size) { return strnlen(text, size) < size; }

void put(const std::string& path, const char* text) {
  vsStorageFuzz_put(path, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

void body(const uint8_t* data, size_t size) {
  static CeDeviceRoot& root = []() -> CeDeviceRoot& {
    CeDeviceRoot& r = vsStorageFuzz_root();
    vsCeFs_setFlushSkipped(true);
    return r;
  }();
  // Each input starts from the same files: no index (the start seeds it),
  // the journal, a temporary and a leftover record store.
  const std::string java = root.host("Storage/Vostel/java/");
  std::error_code error;
  std::filesystem::remove_all(java, error);
  std::filesystem::create_directories(java, error);
  vsStorageFuzz_put(java + "0.jnl", data, size);
  put(java + "0_3.tmp", "new jdx");
  put(java + "0.rs1", "leftover");
  if (ojms_init() == 0) {
    static std::vector<OjmsSuiteInfo> records(kOjmsPhoneSuites + 1);
    const int32_t total = ojms_getSuiteCount(-1);
    if (total >= 0 && total <= kOjmsPhoneSuites && ojms_getSuiteList(-1, records.data(), 1) == 0) {
      for (int32_t i = 0; i < total; ++i) {
        const OjmsSuiteInfo& r = records[static_cast<size_t>(i)];
        check(terminated(r.name, sizeof r.name) && terminated(r.vendor, sizeof r.vendor) &&
              terminated(r.version, sizeof r.version) && terminated(r.directory, sizeof r.directory));
      }
    }
    if (ojms_lockInstall(false)) {
      const int32_t result = ojms_recoverStorage();
      ojms_unlockInstall();
      check(result != 0 || !std::filesystem::exists(java + "0.jnl"));
    }
  }
  ojms_fini();
}

}  // namespace

VS_FUZZ_TARGET(body)
