// The screen compared on a helper thread while this thread dispatches (see
// screen_pump.h).
#include "ce/ui/tests/screen_pump.h"

#include "ce/core/thread.h"
#include "ce/core/wait.h"
#include "ce/testing/pngcompare.h"
#include "ce/user/queue.h"

namespace {

constexpr DWORD kCompareWaitMs = 20000;
constexpr UINT kCompared = WM_USER + 99;  // the helper finished (thread message)

struct Compare {
  std::string golden;
  DWORD waiter;
  std::string differs;
};

DWORD compare(LPVOID arg) {
  auto* c = static_cast<Compare*>(arg);
  c->differs = vsCeTest_screenDiffers(std::string(VS_GOLDEN_DIR) + "/" + c->golden);
  PostThreadMessageW(c->waiter, kCompared, 0, 0);
  return 0;
}

}  // namespace

std::string vsCeUiTest_screenDiffers(const std::string& golden) {
  // Painted first: a rebaseline takes the screen once nothing changed for a
  // second, which may already hold before this thread paints.
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  Compare c{golden, GetCurrentThreadId(), ""};
  HANDLE thread = CreateThread(nullptr, 0, compare, &c, 0, nullptr);
  while (GetMessageW(&m, nullptr, 0, 0) > 0 && !(m.hwnd == nullptr && m.message == kCompared))
    DispatchMessageW(&m);
  WaitForSingleObject(thread, kCompareWaitMs);
  CloseHandle(thread);
  return c.differs;
}
