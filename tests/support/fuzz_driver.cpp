// The main of the fuzz tree's targets (see fuzz_main.h).
//
// A target defined with VS_FUZZ_TARGET runs libFuzzer's whole driver on one
// low-stack thread, and each input's body is a plain call from libFuzzer's
// loop: no hand-off to another thread and back for every input (two wakes
// and two waits, a good part of a small input's cost). libFuzzer's own
// state and its timeout belong to that thread; the process's first thread
// only waits for it, with the signals that libFuzzer handles blocked, so
// that they reach the driver's thread. The search is the one the hand-off
// gave: the depth of the bodies' stack is not a feature (see
// vsFuzz_runOnLowStack). A target that defines LLVMFuzzerTestOneInput itself runs the driver on
// the first thread, as libFuzzer's own main does.
//
// Invariant: vsFuzz_runOnLowStack is only ever called on the driver's
// thread; anything else is a harness fault and aborts.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "ce/substrate/low_thread.h"
#include "tests/support/fuzz_main.h"

extern "C" {
// Defined by VS_FUZZ_TARGET; absent in the other targets.
extern const bool vsFuzz_lowStackTarget __attribute__((weak));
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
int LLVMFuzzerRunDriver(int* argc, char*** argv, int (*callback)(const uint8_t* data, size_t size));
// The lowest stack address the instrumented code has reached on this thread
// since libFuzzer reset it for the input (libFuzzer's, per thread).
extern __attribute__((tls_model("initial-exec"))) thread_local uintptr_t __sancov_lowest_stack;
}

namespace {

constexpr size_t kStackBytes = size_t{16} << 20;

thread_local bool tDriverThread = false;

struct Arguments {
  int argc;
  char** argv;
  int result;
};

void* driver(void* raw) {
  auto* arguments = static_cast<Arguments*>(raw);
  tDriverThread = true;
  arguments->result = LLVMFuzzerRunDriver(&arguments->argc, &arguments->argv, LLVMFuzzerTestOneInput);
  return nullptr;
}

}  // namespace

void vsFuzz_runOnLowStack(VsFuzzBody body, const uint8_t* data, size_t size) {
  if (!tDriverThread) {
    std::fprintf(stderr, "a fuzz input reached its body outside the low-stack driver thread\n");
    std::abort();
  }
  // libFuzzer keeps an input that reaches a new stack depth. With each
  // input handed to another thread it only ever saw its own thread's depth,
  // the same for every input; the bodies' depth stays out of the search
  // here too, so that a target explores as it did (inputs kept for depth
  // alone made the class-file targets' corpora slower to run).
  const uintptr_t lowest = __sancov_lowest_stack;
  body(data, size);
  __sancov_lowest_stack = lowest;
}

int main(int argc, char** argv) {
  if (&vsFuzz_lowStackTarget == nullptr) return LLVMFuzzerRunDriver(&argc, &argv, LLVMFuzzerTestOneInput);
  Arguments arguments{argc, argv, 0};
  static LowThread thread;
  if (!vsLowThread_start(&thread, driver, &arguments, kStackBytes)) {
    std::fprintf(stderr, "cannot start the low-stack fuzz thread\n");
    return 1;
  }
  // libFuzzer's timeout alarm only acts on its driver's thread; interrupts
  // and the other signals it handles go there as well.
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGALRM, SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGXFSZ}) sigaddset(&signals, signal);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  vsLowThread_join(&thread, nullptr);
  return arguments.result;
}
