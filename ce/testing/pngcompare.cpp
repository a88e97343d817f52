// Screen goldens (see pngcompare.h).
#include "ce/testing/pngcompare.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "ce/base/codepage.h"
#include "ce/ipc/connection.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/serverfixture.h"

namespace {

constexpr uint32_t kScreenWaitMs = 10000;
constexpr uint32_t kQuietWaitMs = 30000;

// Waits until the server has composed nothing for a second.
bool waitQuiet(const std::string& root) {
  const int fd = vsCeIpc_connectRoot(root);
  if (fd < 0)
    return false;
  Frame f{FrameKind::WaitScreen, 1, {}};
  f.u32(kQuietWaitMs).u32(4).str(u"").bin({});
  Frame answer;
  const char* reason = nullptr;
  const bool quiet = vsCeIpc_write(fd, f) && vsCeIpc_read(fd, &answer, &reason) && answer.u32At(0) == 0;
  close(fd);
  return quiet;
}

}  // namespace

std::string vsCeTest_screenDiffers(const std::string& golden) {
  const char* root = getenv("CE_ROOT");
  const char* rebaseline = getenv("VS_REBASELINE");
  if (rebaseline != nullptr && std::strcmp(rebaseline, "1") == 0) {
    if (!waitQuiet(root))
      return "the screen never settled";
    const CeChildResult shot = vsCeTest_run({vsCeTest_bin("cedevice"), "screenshot", root, golden});
    return shot.status == 0 ? "" : "rebaseline failed: " + shot.output;
  }
  const CeChildResult r = vsCeTest_run({vsCeTest_bin("cedevice"), "wait", root, "--screen", golden, "--timeout",
                                        std::to_string(kScreenWaitMs)});
  return r.status == 0 ? "" : golden + ": " + r.output;
}
