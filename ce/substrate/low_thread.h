// Threads whose stacks lie below 4 GiB, and calls switched to such a stack.
//
// Locals of VM threads are handed to the VM as words (the GC handles of the
// core live on the VM thread's native stack), so every thread that runs VM
// code starts here, or runs it through vsLowStack_call. The stack is a low
// region with an inaccessible guard page at its bottom:
//
//   low address                                     high address
//   | guard page (PROT_NONE) | stack ...  grows downwards <- |
#pragma once

#include <pthread.h>

#include <cstddef>

// 1 in the sanitizer build. GCC announces AddressSanitizer with
// __SANITIZE_ADDRESS__, clang (the fuzz build) only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define VS_LOW_STACK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VS_LOW_STACK_ASAN 1
#endif
#endif
#ifndef VS_LOW_STACK_ASAN
#define VS_LOW_STACK_ASAN 0
#endif

struct LowThread {
  pthread_t thread;
  void* region;        // guard page and stack
  size_t regionBytes;
};

// Starts fn(arg) on a new thread with a low stack of at least stackBytes.
// Returns false (nothing started) when the stack or the thread cannot be had.
bool vsLowThread_start(LowThread* t, void* (*fn)(void*), void* arg, size_t stackBytes);

// Waits for the thread, stores its result in *result (if not null) and
// releases its stack.
void vsLowThread_join(LowThread* t, void** result);


// Runs fn(arg) on the calling thread, switched to a low stack of at least
// stackBytes, stores its result in *result (if not null), switches back and
// releases the stack: outside the sanitizer build it is kept for the next
// call it is large enough for and ends with the process; the sanitizer
// build unmaps it at once, as ASan's shadow of a used stack still holds the
// poison of frames that were left by longjmp. False (fn not run) when the
// stack cannot be had. A launcher runs the VM this way when it has nothing
// else to do meanwhile: no second thread to start, hand over to and wait
// for. fn must return; it must not leave by longjmp or an exception.
bool vsLowStack_call(void* (*fn)(void*), void* arg, size_t stackBytes, void** result);
