// Compiles the methods of hostile class files. An input is a class name, a
// NUL byte and the class file (seeds: the classes of the Java test
// programs, whose archive is also the application class path). The core is
// started once without a class image, with the verifier on, and
// snapshotted; every input starts from the snapshot, loads its class and
// links it, which verifies it. A class that links has each method with
// code compiled at its start, compile-only: the code object is built and
// dropped, never installed. The driver's contract must hold for every
// method: it returns with nothing pending and the method not compiled;
// afterwards no compilation is running and the heap walks to its top.
#include <cstdlib>

#include "tests/core/class_file_fuzz.h"
#include "tests/support/fuzz_main.h"
#include "vm/compiler/jit_compiler.h"
#include "vm/core/bytecode/class_link.h"
#include "vm/core/interp/jit_policy.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/vm_flags.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void beforeBoot() {
  VmFlagValues& flags = vsVmFlags();
  flags.UseVerifier = 1;
  flags.UseCompiler = 1;
  // Every method with code, whatever its length.
  flags.MinMethodToCompile = 0;
  flags.MaxMethodToCompile = 0xFFFF;
}

// As the VM's main thread starts: the start-up's ban on compiling ends.
bool afterBoot() {
  jitPolicy_init(0);
  jitCompiler_setCompileOnly(true);
  return true;
}

// The class's methods, each compiled and dropped; a class the verifier
// refuses is fuzz_verifier's to check.
void compileAll(VmRef* cls) {
  if (*cls == 0 || !vsClass_link(cls)) return;
  // A compilation allocates: each method is found again from the class.
  const auto method = [cls](int32_t i) {
    const ObjectArray* methods = vsRef_as<ObjectArray>(vsClass_methods(vsRef_as<ClassRecord>(*cls)));
    return vsRef_as<MethodRecord>(methods->elements[i]);
  };
  const VmRef methods = vsClass_methods(vsRef_as<ClassRecord>(*cls));
  const int32_t count = methods != 0 ? vsRef_as<ObjectArray>(methods)->length : 0;
  for (int32_t i = 0; i < count; ++i) {
    if (vsMethod_isNative(method(i)) || vsMethod_isAbstract(method(i))) continue;
    check(jitCompiler_compileAndInstall(method(i), 0) == 0);
    check(!vsException_isPending() && !vsMethod_isCompiled(method(i)));
  }
}

bool nothingCompiles() { return jitCompiler_current() == nullptr && vsJit_heapWords.compiling == 0; }

void body(const uint8_t* data, size_t size) {
  static const VsClassFileFuzzTarget target = {VS_SYSTEM_LIBRARY, VS_TEST_PROGRAMS, beforeBoot,
                                               afterBoot,         compileAll,       nothingCompiles};
  vsClassFileFuzz_run(target, data, size);
}

}  // namespace

VS_FUZZ_TARGET(body)
