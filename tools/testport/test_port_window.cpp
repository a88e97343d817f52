// The VM window's messages in the test port (see test_port.h): every post
// is recorded and answered 0; the handle is the one a launcher set. Both
// are weak: the VM program's own replace them.
#include <atomic>
#include <mutex>
#include <vector>

#include "port/vm_window.h"
#include "tools/testport/test_port.h"

namespace {

std::mutex gPostsMutex;
std::vector<TestPortPost> gPosts;
std::atomic<HWND> gVmWindow{nullptr};

}  // namespace

__attribute__((weak)) int32_t VmWndPostMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
  std::lock_guard<std::mutex> hold(gPostsMutex);
  gPosts.push_back({message, wParam, lParam});
  return 0;
}

std::vector<TestPortPost> vsTestPort_takeWindowPosts() {
  std::lock_guard<std::mutex> hold(gPostsMutex);
  std::vector<TestPortPost> posts;
  posts.swap(gPosts);
  return posts;
}

void vsTestPort_setVmWindow(HWND window) { gVmWindow.store(window); }

__attribute__((weak)) HWND VmWndGetHandle() { return gVmWindow.load(); }
