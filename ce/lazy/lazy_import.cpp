// The resolver of the lazy imports and the bounce their stubs jump to (see
// lazy_import.h).
//
// Invariant: the bounce is entered by a jump from a stub with the stack as
// the trampoline's caller left it (its return address on top), %r10 the
// library and %r11d the slot index; it saves every register that can carry
// an argument, calls vsLazy_resolve on an aligned stack, restores them and
// jumps to the function, which returns to the original caller.
#include "ce/lazy/lazy_import.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex gResolveLock;

[[noreturn]] void failImport(const char* what, const VsLazyLibrary* library, const char* name) {
  const char* detail = dlerror();
  std::fprintf(stderr, "Vostel: %s %s for %s: %s\n", what, library->soname, name,
               detail != nullptr ? detail : "no detail");
  std::fflush(stderr);
  std::abort();
}

}  // namespace

extern "C" void* vsLazy_resolve(VsLazyLibrary* library, unsigned index) {
  std::lock_guard<std::mutex> hold(gResolveLock);
  const char* name = library->names[index];
  if (library->handle == nullptr) {
    library->handle = dlopen(library->soname, RTLD_LAZY | RTLD_LOCAL);
    if (library->handle == nullptr) {
      failImport("cannot load", library, name);
    }
  }
  dlerror();
  void* function = dlsym(library->handle, name);
  if (function == nullptr) {
    failImport("no function in", library, name);
  }
  __atomic_store_n(&library->slots[index], function, __ATOMIC_RELEASE);
  return function;
}

// Frame of the bounce below %rbp: the six integer argument registers and
// %rax (the vector-register count of a variadic call) at 0-48, %xmm0-7 at
// 64-176; 192 bytes keep the call of the resolver 16-byte aligned.
asm(R"(
  .text
  .globl vsLazy_bounce
  .type vsLazy_bounce, @function
vsLazy_bounce:
  .cfi_startproc
  pushq %rbp
  .cfi_def_cfa_offset 16
  .cfi_offset %rbp, -16
  movq %rsp, %rbp
  .cfi_def_cfa_register %rbp
  subq $192, %rsp
  movq %rdi, 0(%rsp)
  movq %rsi, 8(%rsp)
  movq %rdx, 16(%rsp)
  movq %rcx, 24(%rsp)
  movq %r8, 32(%rsp)
  movq %r9, 40(%rsp)
  movq %rax, 48(%rsp)
  movaps %xmm0, 64(%rsp)
  movaps %xmm1, 80(%rsp)
  movaps %xmm2, 96(%rsp)
  movaps %xmm3, 112(%rsp)
  movaps %xmm4, 128(%rsp)
  movaps %xmm5, 144(%rsp)
  movaps %xmm6, 160(%rsp)
  movaps %xmm7, 176(%rsp)
  movq %r10, %rdi
  movl %r11d, %esi
  call vsLazy_resolve
  movq %rax, %r11
  movq 0(%rsp), %rdi
  movq 8(%rsp), %rsi
  movq 16(%rsp), %rdx
  movq 24(%rsp), %rcx
  movq 32(%rsp), %r8
  movq 40(%rsp), %r9
  movq 48(%rsp), %rax
  movaps 64(%rsp), %xmm0
  movaps 80(%rsp), %xmm1
  movaps 96(%rsp), %xmm2
  movaps 112(%rsp), %xmm3
  movaps 128(%rsp), %xmm4
  movaps 144(%rsp), %xmm5
  movaps 160(%rsp), %xmm6
  movaps 176(%rsp), %xmm7
  leave
  .cfi_def_cfa %rsp, 8
  jmp *%r11
  .cfi_endproc
  .size vsLazy_bounce, .-vsLazy_bounce
)");
