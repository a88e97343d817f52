// The record-file stand-ins of the test port (see test_port.h): a device
// without record files. They are weak: a program that links the x86-64
// port of record files (whole, port_rms) gets the port's functions even
// where the test port is linked whole.
#include <mutex>
#include <vector>

#include "port/random_access_file.h"
#include "port/trace.h"
#include "tools/testport/test_port.h"

namespace {

std::mutex gFilesLock;
std::vector<int32_t> gClosed;  // guarded by gFilesLock

}  // namespace

#define VS_STAND_IN __attribute__((weak))

VS_STAND_IN int32_t JkRandomAccessFileInitQuota() { return 0; }
VS_STAND_IN void JkRandomAccessFileClearQuota() {}
VS_STAND_IN int32_t JkRandomAccessFileOpen(const uint16_t*, int32_t length, int32_t mode) {
  TracePrintfA("JkRandomAccessFileOpen(%d, %d)\n", length, mode);
  return -1;
}

VS_STAND_IN int32_t JkRandomAccessFileClose(int32_t handle) {
  TracePrintfA("JkRandomAccessFileClose(%d)\n", handle);
  std::lock_guard<std::mutex> guard(gFilesLock);
  gClosed.push_back(handle);
  return -1;
}

VS_STAND_IN int32_t JkRandomAccessFileRead(int32_t, void*, int32_t) { return -1; }
VS_STAND_IN int32_t JkRandomAccessFileWrite(int32_t, const void*, int32_t) { return -1; }
VS_STAND_IN int32_t JkRandomAccessFileSeek(int32_t, int32_t, int32_t) { return -1; }
VS_STAND_IN int32_t JkRandomAccessFileTruncate(int32_t, int32_t) { return -1; }
VS_STAND_IN void JkRandomAccessFileAddCount(int32_t, int32_t) {}
VS_STAND_IN void JkRandomAccessFileSubCount(int32_t, int32_t) {}
VS_STAND_IN int32_t JkRecordStoreGetSizeAvailable() { return 0; }
VS_STAND_IN int32_t JkRecordStoreGetFilePath(const uint16_t*, int32_t, const uint16_t*, int32_t, int32_t,
                                             uint16_t*) {
  return -1;
}
VS_STAND_IN void JkRecordStoreEnableWrite(const uint16_t*, int32_t, const uint16_t*, int32_t) {}
VS_STAND_IN void JkRecordStoreDisableWrite(const uint16_t*, int32_t, const uint16_t*, int32_t) {}
VS_STAND_IN int32_t JkRandomAccessFileGetParamA() { return kRandomAccessFileParam; }
VS_STAND_IN int32_t JkRandomAccessFileGetParamB() { return kRandomAccessFileParam; }

std::vector<int32_t> vsTestPort_takeClosedFiles() {
  std::lock_guard<std::mutex> guard(gFilesLock);
  std::vector<int32_t> closed;
  closed.swap(gClosed);
  return closed;
}
