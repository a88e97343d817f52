// cJTckOtaInstaller: the compatibility-test loop's installer in Vostel_VM.
// The test harness's agent hands over one test suite's JAD at a time; the
// installer downloads the JAR it names, installs both directly into the
// suite storage, loads the new suite's domain and permission states and
// puts its JAR into the test-suite block that the start record carries to
// the VM; after the run it deletes the suite again.
//
// Test-suite block (one low block, its header the VM's VsTckInfo):
//
//   +0   0, 0                       +8   JAR area        +12 JAR length
//   +16  61,952 (JAR area size)     +20  JAD area        +24 JAD length
//   +28  4,096                      +32  JAR-URL area    +36 512
//   +40  class-name area            +44  512             +48 1 (preloaded)
//   +52  JAR area (61,952) | JAD area (4,096) | JAR-URL (512) | class (512)
//
// The agent reads the test host from the start record's JAD
// ("microVostel-TckServer"); on the first install of a run that value is
// set from HKCU "Software\Vostel" "Tck_Server" (REG_SZ), the rewritten JAD
// replacing the record's in a new low block. An absent or empty value
// leaves the JAD as it is.
//
// Invariant: a failed install leaves no suite behind; the id kept is the
// one the install answered, never a suite found by name.
#pragma once

#include <cstdint>

#include "ce/core/windows_types.h"
#include "vm/services/descriptor/midp_application.h"

inline constexpr uint32_t kTckJarAreaBytes = 61952;
inline constexpr uint32_t kTckJadAreaBytes = 4096;
inline constexpr uint32_t kTckUrlAreaBytes = 512;
inline constexpr uint32_t kTckClassAreaBytes = 512;

class cJTckOtaInstaller {
 public:
  // The descriptor environment's work area: the VM heap, idle between runs.
  cJTckOtaInstaller(uint32_t workSize, void* workArea);
  ~cJTckOtaInstaller();
  cJTckOtaInstaller(const cJTckOtaInstaller&) = delete;
  cJTckOtaInstaller& operator=(const cJTckOtaInstaller&) = delete;

  // 0 when the next test suite is installed and loaded into the request's
  // test-suite block, -1 otherwise (nothing installed is left).
  int installNextTestSuite(JKT_MIDP_Application* request);
  // Deletes the suite installed last: true on success.
  bool removeTestSuite();

 private:
  void rewriteOnce(JKT_MIDP_Application* request);
  // Installs the JAD file and the JAR it names: the new suite's id, or -1.
  int32_t installFromJadFile(const WCHAR* path);
  // The installed suite's domain and permission states: true when loaded.
  bool loadSuite();
  bool readJar();

  uint32_t workSize_;
  void* workArea_;
  VsTckInfo* block_ = nullptr;
  JKT_MIDP_Application* request_ = nullptr;
  int32_t suiteId_ = -1;
  bool rewritten_ = false;
};
