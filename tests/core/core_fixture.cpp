// The core fixture (see core_fixture.h).
#include "tests/core/core_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "ce/substrate/low_memory.h"
#include "tests/core/core_start.h"
#include "vm/core/loader/class_path.h"
#include "vm/core/model/descriptors.h"
#include "vm/core/loader/class_loading.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/symbols.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/exit_point.h"
#include "vm/services/lifecycle/mem_file.h"

namespace {

// Set only after the boot and the snapshot both succeed.
bool gBooted = false;

// A fatal VM error while starting jumps back to the setjmp below, which records a failure. FAIL()
// returns from boot, so gBooted stays false and the next SetUp tries to boot again.
void boot() {
  static VmExitPoint point;
  if (setjmp(point.buffer) != 0) {
    vsExitPoint_remove(&point);
    FAIL() << "the core did not start";
  }
  vsExitPoint_push(&point);
  const bool started = vsTestCore_boot(vsTestCore_readFile(VS_SYSTEM_LIBRARY), vsTestCore_readFile(VS_CORE_TEST_CLASSES),
                                       kTestCoreHeapBytes);
  vsExitPoint_remove(&point);
  // A failed boot returns here before the snapshot, which again leaves gBooted false.
  ASSERT_TRUE(started);
  vsTestCore_snapshot();
  gBooted = true;
}

// Reads count UTF-16 units from offset in the string's char array and narrows each unit to one
// byte, so only ASCII text prints as written.
std::string javaText(VmRef string) {
  const StringObject* s = vsRef_as<StringObject>(string);
  const uint16_t* chars = vsRef_as<CharArray>(s->value)->elements + s->offset;
  std::string out;
  for (int32_t i = 0; i < s->count; ++i) out += static_cast<char>(chars[i]);
  return out;
}

}  // namespace

// The first test runs on the freshly booted core without a restore. Every later test restores the
// snapshot first.
void CoreTest::SetUp() {
  if (!gBooted) {
    boot();
    return;
  }
  vsTestCore_restore();
}

VmRef CoreTest::symbol(const char* text) { return vsSymbol_fromCString(text, false); }

VmRef CoreTest::load(const char* name) { return vsClass_findOrLoadByName(name, 1); }

VmRef CoreTest::descriptor(const char* text) {
  return vsDescriptor_parse({reinterpret_cast<const uint8_t*>(text), nullptr, 0,
                             static_cast<uint32_t>(std::strlen(text))});
}

ClassRecord* CoreTest::loaded(const char* name) {
  const VmRef cls = load(name);
  // On failure, the message names the class and the pending exception. takePending clears the
  // exception either way.
  EXPECT_NE(cls, 0u) << name << ": " << takePending();
  return vsRef_as<ClassRecord>(cls);
}

std::string CoreTest::takePending() {
  const VmRef exception = vsPendingException();
  if (exception == 0) return "";
  vsPendingException() = 0;
  const ClassRecord* cls = vsObject_class(exception);
  const VmSymbol* name = vsClass_name(cls);
  std::string out(reinterpret_cast<const char*>(name->bytes), name->length);
  // The message is read from word 1 of the exception object and is printed only for classes whose
  // instanceKind is at least 8.
  const VmRef message = vsRef_as<VmWord>(exception)[1];
  if (cls->instanceKind >= 8 && message != 0) out += " \"" + javaText(message) + "\"";
  return out;
}

bool CoreTest::addArchive(const char* path) {
  const std::vector<uint8_t> bytes = vsTestCore_readFile(path);
  if (bytes.empty()) return false;
  const std::string file(path);
  // The name keeps the last '/', so ".../iface.jar" gives "/iface.jar".
  const std::string name = file.substr(file.rfind('/'));
  // A name registered earlier in the run keeps its first copy.
  void* low = vsLow_alloc(static_cast<uint32_t>(bytes.size()));
  if (low == nullptr) return false;
  std::memcpy(low, bytes.data(), bytes.size());
  const int32_t id =
      vsMemFile_register(name.c_str(), static_cast<const uint8_t*>(low), nullptr, static_cast<uint32_t>(bytes.size()));
  // On -3 the new copy is freed, and the class path is still set below. Any other negative id
  // fails.
  if (id == -3) vsLow_free(low);
  if (id < 0 && id != -3) return false;
  // Succeeds only when vsClassPath_set returns 1; the third entry is the archive's own name.
  return vsClassPath_set(("/sys.jar;/app.jar;" + name).c_str()) == 1;
}
