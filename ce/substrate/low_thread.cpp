// Low-stack threads and calls (see low_thread.h).
//
// vsLowStack_call switches stacks with getcontext/makecontext/setcontext
// (not swapcontext, which AddressSanitizer intercepts with a warning on the
// console) and, in the sanitizer build, announces each switch to ASan as a
// fiber switch, so that its view of the current stack stays true.
//
// The stack of an ended call is kept as the spare (the largest such) for
// the next call it is large enough for: a launcher's runs, one after the other, map it once,
// and the process's end takes it down with everything else. The sanitizer
// build unmaps it at once instead: ASan's shadow of a used stack still
// holds the poison of frames that were left by longjmp.
#include "ce/substrate/low_thread.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <utility>

#include "ce/substrate/low_memory.h"

#if VS_LOW_STACK_ASAN
#include <sanitizer/common_interface_defs.h>
#define VS_START_SWITCH(save, bottom, bytes) __sanitizer_start_switch_fiber((save), (bottom), (bytes))
#define VS_FINISH_SWITCH(save, bottom, bytes) __sanitizer_finish_switch_fiber((save), (bottom), (bytes))
#else
#define VS_START_SWITCH(save, bottom, bytes) ((void)(save), (void)(bottom), (void)(bytes))
#define VS_FINISH_SWITCH(save, bottom, bytes) ((void)(save), (void)(bottom), (void)(bytes))
#endif

namespace {

size_t stackPageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

// A low region of a guard page and a stack of at least stackBytes.
struct LowStack {
  void* region;
  size_t regionBytes;
  char* base;  // lowest byte of the stack, just above the guard page
  size_t bytes;
};

bool mapStack(size_t stackBytes, LowStack* s) {
  const size_t page = stackPageSize();
  if (stackBytes < static_cast<size_t>(PTHREAD_STACK_MIN))
    stackBytes = static_cast<size_t>(PTHREAD_STACK_MIN);
  stackBytes = (stackBytes + page - 1) / page * page;
  const size_t regionBytes = stackBytes + page;
  void* region = vsLow_map(regionBytes);
  if (region == nullptr)
    return false;
  if (mprotect(region, page, PROT_NONE) != 0) {
    vsLow_unmap(region, regionBytes);
    return false;
  }
  *s = {region, regionBytes, static_cast<char*>(region) + page, stackBytes};
  // Every user writes the top two pages at once (a thread's descriptor and
  // first frames, a call's context and first frames): mapped in one call
  // instead of a page fault each.
  vsLow_populate(s->base + stackBytes - 2 * page, 2 * page);
  return true;
}

// Whether an ended call's stack is kept (see the head of this file).
constexpr bool kLowStackKeepsSpare = VS_LOW_STACK_ASAN == 0;

// The spare stack of vsLowStack_call (region null when there is none).
std::mutex gSpareLock;
LowStack gSpare{};  // guarded by gSpareLock

// A stack for a call: the spare when it is large enough, else a new one.
bool takeStack(size_t stackBytes, LowStack* s) {
  {
    std::lock_guard<std::mutex> guard(gSpareLock);
    if (gSpare.region != nullptr && gSpare.bytes >= stackBytes) {
      *s = gSpare;
      gSpare = {};
      return true;
    }
  }
  return mapStack(stackBytes, s);
}

// The stack of an ended call: the spare when there is none or a smaller one
// (which is unmapped in its place), else unmapped.
void releaseStack(LowStack s) {
  if (kLowStackKeepsSpare) {
    std::lock_guard<std::mutex> guard(gSpareLock);
    if (gSpare.region == nullptr || gSpare.bytes < s.bytes)
      std::swap(gSpare, s);
  }
  if (s.region != nullptr)
    vsLow_unmap(s.region, s.regionBytes);
}

// One vsLowStack_call; lives on the caller's stack. `entered` is set before
// the switch to the low stack, so that the caller's getcontext, which
// returns a second time when the call is over, tells the two returns apart.
struct StackCall {
  void* (*fn)(void*);
  void* arg;
  void* result;
  ucontext_t caller;
  ucontext_t callee;
  volatile bool entered;
  void* callerFakeStack;  // the sanitizer's, while the low stack runs
  const void* callerBottom;
  size_t callerBytes;
};

// makecontext passes int arguments only: the call's address comes in two
// halves.
void runStackCall(unsigned high, unsigned low) {
  auto* call = reinterpret_cast<StackCall*>(static_cast<uintptr_t>((uint64_t{high} << 32) | low));
  VS_FINISH_SWITCH(nullptr, &call->callerBottom, &call->callerBytes);
  call->result = call->fn(call->arg);
  // Back for good: the low stack's frames are never resumed.
  VS_START_SWITCH(nullptr, call->callerBottom, call->callerBytes);
  setcontext(&call->caller);
}

}  // namespace

bool vsLowThread_start(LowThread* t, void* (*fn)(void*), void* arg, size_t stackBytes) {
  LowStack stack;
  if (!mapStack(stackBytes, &stack))
    return false;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack.base, stack.bytes);
  const int rc = pthread_create(&t->thread, &attr, fn, arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    vsLow_unmap(stack.region, stack.regionBytes);
    return false;
  }
  t->region = stack.region;
  t->regionBytes = stack.regionBytes;
  return true;
}

void vsLowThread_join(LowThread* t, void** result) {
  void* value = nullptr;
  pthread_join(t->thread, &value);
  if (result != nullptr)
    *result = value;
  vsLow_unmap(t->region, t->regionBytes);
  t->region = nullptr;
  t->regionBytes = 0;
}

bool vsLowStack_call(void* (*fn)(void*), void* arg, size_t stackBytes, void** result) {
  LowStack stack;
  if (!takeStack(stackBytes, &stack))
    return false;
  StackCall call{};
  call.fn = fn;
  call.arg = arg;
  if (getcontext(&call.callee) != 0) {
    releaseStack(stack);
    return false;
  }
  call.callee.uc_stack.ss_sp = stack.base;
  call.callee.uc_stack.ss_size = stack.bytes;
  call.callee.uc_link = nullptr;
  const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&call));
  makecontext(&call.callee, reinterpret_cast<void (*)()>(runStackCall), 2,
              static_cast<unsigned>(address >> 32), static_cast<unsigned>(address));
  getcontext(&call.caller);
  if (!call.entered) {
    call.entered = true;
    VS_START_SWITCH(&call.callerFakeStack, stack.base, stack.bytes);
    setcontext(&call.callee);
  }
  VS_FINISH_SWITCH(call.callerFakeStack, nullptr, nullptr);
  releaseStack(stack);
  if (result != nullptr)
    *result = call.result;
  return true;
}
