// Lazy imports of the host's shared libraries (x86-64): the programs call
// libcurl, OpenSSL, SDL2, FluidSynth, FreeType, fontconfig, libpng, SQLite
// and zlib (the launchers libm as well) by their plain names, but none of
// them is loaded when a program starts. Each
// listed function is a trampoline (tools/lazyimport.py writes them from the
// library's list, ce/lazy/*.imports) that jumps through a slot; a slot first
// points at a stub that resolves it here, on the function's first call,
// with dlopen of the library's soname and dlsym of the name.
//
// Invariants: a slot, once resolved, holds the library's own function for
// the rest of the process and is never resolved again; the caller's
// argument registers (integer, vector and %al of a variadic call) and its
// stack reach the function unchanged. A library or function that cannot be
// found ends the process with a message on stderr naming the library and
// the function: nothing calls a missing function.
#pragma once

extern "C" {

// One imported library: written by the generator, read by the resolver.
struct VsLazyLibrary {
  const char* soname;
  const char* const* names;  // name of the function of each slot
  void** slots;              // where each trampoline jumps
  unsigned count;            // slots and names
  void* handle;              // dlopen's handle, once loaded
};

// Resolves slot `index` of `library` (loading the library on its first use)
// and returns the function; the bounce of the stubs calls it.
void* vsLazy_resolve(VsLazyLibrary* library, unsigned index);

}
