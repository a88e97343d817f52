// vmrun: the test launcher of the VM.
//
//   vmrun [--memory BYTES] [--memory-offset N] [--runs N] [--tck-jar FILE]
//         [--net-timeout MS] [--check-image | --dump-image | --dump-start]
//         [--gc-pause] [--jit-requests] [--jit-listing PREFIXES] [--jit-stats]
//         [VM arguments] [JAR] [CLASS [ARGUMENTS...]]
//
// --check-image checks the class image once the core has started and
// prints "image ok: N objects, M references" (exit status 0) or one line
// per fault (status 1); --dump-image prints the image's classes and methods;
// --dump-start prints the main thread and its pending calls once main is
// handed over. All three print on the console (standard output) in place
// of running main.
//
// --option K=V (repeatable) makes the test port's JkOptionGetString answer
// V for the option K, as midprun's does; "default.timezone" is answered
// "GMT" unless given, so that the default time zone is HotSpot's in the
// differential tests.
//
// --post KIND:WORDS (repeatable) posts an event from a host thread of
// vmrun, not the VM thread, through the porting layer's posters: key:K,C,H
// (AmNotifyKeyEvent), pointer:K,A,B,C (AmNotifyPointerEvent) and
// midp:T,P1,P2,P3,P4 (AmPostMidpEvent). The thread posts the events in
// order, each again and again (yielding between tries) until a poster
// accepts it, which it does once the Java UI event thread has made its
// queues; it stops when the run ends.
//
// Around each run the network port is set up (HttpInitialize) and torn
// down (HttpFinalize, then the forced releases of the socket layer and the
// data connection), as the host program does. --gc-pause prints the
// longest single collection of the process at exit, in microseconds of the
// host's clock, on stderr (for the benchmarks). --net-timeout MS caps every
// time-out of the network layer (x86-64, where the network port is linked;
// elsewhere the test port's "no network" stand-ins answer and it does
// nothing).
//
// --jit-requests (also among the VM arguments) installs the launcher's
// compile call for the run: each method the compile policy hands over is
// printed on the console as "compile request <class>.<name><descriptor>
// bci <n>" and, as with no compiler installed, takes its never-compile
// entry. Nothing is compiled.
//
// --jit-listing PREFIXES and --jit-stats install the dynamic compiler for
// the run, compiling only: each method the compile policy hands over is
// compiled and dropped (it takes its never-compile entry). --jit-listing
// prints the code of each compiled method whose class name begins with one
// of the comma-separated PREFIXES on the console, in the case form of tools/jit/asm_check.py;
// --jit-stats prints at exit on stderr "jit: N compiled, R refused, F
// failed" and a line "jit: slot S missing in M" for each instruction group
// not compiled yet that failed a compilation; when running interpreted
// frames went on in their method's new code, "jit: M frames moved into
// compiled code at a yield point, L past their method's entry" (L of them
// at a back branch); a run that compiled nothing then prints "jit: nothing
// compiled" and ends with status 3.
//
// The collector-debugging launchers (vmrun-test-gcdebug, vmrun-itest-gcdebug,
// built with VS_GC_DEBUG) also take --gc-stress: after the start-up phase
// every allocation first runs a compacting collection, every 8th full and
// the others young, so objects move under every allocating caller; and
// --verify-stats, which prints at exit on stderr "heap verify: R runs, C
// compiled frames": the heap verifier's runs and the compiled frames they
// met, summed.
//
// VM arguments are the leading arguments that begin with '-', '+' or '=';
// the values of "-native_memory", "-cp" and "-classpath" go with them, and
// "--" ends them explicitly (also in place of such a value). When the next
// argument ends in ".jar" it is the application JAR; the one after is the
// main class, the rest are application arguments.
//
// Like the VM window of the host, vmrun takes the snapshot of the VM
// variables first, and around each run creates the VM sync object and the
// tick base. Each run happens on vmrun's own thread, switched to a low stack
// (no thread to start, hand over to and wait for): banner, variable reset,
// VM id 1, then the run itself. With +SlaveMode the run
// returns once main is queued (status 0); vmrun then drives the slave VM
// on the same thread, one vsScheduler_timeSlice after the other, waiting
// the time each asks for (at most a second) on the VM wake-up event, until
// it ends; the run's status is then vsVm_lastExitStatus(). The trace goes to
// standard error, the console (System.out) to standard output. The exit
// status is the last run's status & 0xff; 2 for a usage or file error.
//
//   vmrun batch FILE
//
// runs each line of FILE (the arguments above, separated by tabs) as vmrun
// would run them, one after the other in this process
// (tools/batch/batch_main.h): the options and test port options of a line
// hold for it alone, its low memory is released after it, and each run
// resets the VM variables from the snapshot as any run does.
#include <link.h>
#include <malloc.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ce/core/thread.h"
#include "ce/substrate/code_pages.h"
#include "ce/substrate/low_memory.h"
#include "ce/substrate/low_thread.h"
#if VS_LAUNCHER_NET
#include "ce/net/winsock.h"
#endif
#include "port/conn_manager.h"
#include "port/host/section_snapshot.h"
#include "port/jk_http.h"
#include "port/jk_socket.h"
#include "port/vm_sync.h"
#include "port/vm_tick.h"
#include "tools/batch/batch_main.h"
#include "tools/testport/launcher_posts.h"
#include "tools/testport/test_port.h"
#include "vm/compiler/jit_compiler.h"
#include "vm/compiler/jit_listing.h"
#include "vm/core/interp/jit_policy.h"
#include "vm/core/interp/method_entries.h"
#include "vm/core/loader/zip_records.h"
#include "vm/core/memory/gc_front.h"
#include "vm/core/memory/heap_verifier.h"
#include "vm/core/model/method_access.h"
#include "vm/core/startup/output_stream.h"
#include "vm/core/startup/slave_mode.h"
#include "vm/core/startup/type_text.h"
#include "vm/core/startup/vm_control.h"
#include "vm/core/startup/vm_flags.h"
#include "vm/core/startup/vm_run.h"
#include "vm/core/startup/vm_variables.h"

namespace {

constexpr uint32_t kDefaultMemory = 4194304;
constexpr uint32_t kMaxMemory = 256u << 20;
constexpr size_t kVmStackBytes = size_t{8} << 20;
constexpr int kUsageError = 2;
// The status of a --jit-stats run that compiled nothing.
constexpr int kNothingCompiled = 3;
// ARM builds run the code the compiler makes; others only list it.
#if defined(__arm__)
constexpr bool kCompiledCodeRuns = true;
#else
constexpr bool kCompiledCodeRuns = false;
#endif
// The longest wait between two steps of a slave VM.
constexpr int64_t kSlaveLongestWaitMs = 1000;

struct Options {
  uint32_t memory = kDefaultMemory;
  uint32_t memoryOffset = 0;
  uint32_t runs = 1;
  uint32_t netTimeout = 0;  // 0: the layer's own time-outs
  const char* tckJar = nullptr;
  VmInspection inspection = VmInspection::None;
  bool gcStress = false;
  bool verifyStats = false;
  bool gcPause = false;
  bool jitRequests = false;
  const char* jitListing = nullptr;
  bool jitStats = false;
  std::vector<char*> vmArgs;
  const char* jar = nullptr;
  const char* className = nullptr;
  std::vector<const char*> appArgs;
  std::vector<LauncherPost> posts;
};

// What one run needs; everything the VM sees lies in low memory.
struct RunInput {
  VmStartParams* params;
  Options* options;
  int32_t status;
};

// Prints the usage (after WHY, when given) and exits with the usage status.
[[noreturn]] void usage(const char* why) {
  if (why != nullptr) std::fprintf(stderr, "vmrun: %s\n", why);
  std::fprintf(stderr,
               "usage: vmrun [--memory BYTES] [--memory-offset N] [--runs N] [--tck-jar FILE]\n"
               "             [--net-timeout MS] [--check-image | --dump-image | --dump-start]\n"
               "             [--gc-pause] [--jit-requests] [--jit-listing PREFIXES] [--jit-stats]\n"
               "             [--post KIND:WORDS]... [--option K=V]...\n"
               "             [VM arguments] [JAR] [CLASS [ARGUMENTS...]]\n"
               "       vmrun batch FILE\n");
  std::exit(kUsageError);
}

uint32_t number(const char* option, const char* text, uint32_t min, uint32_t max) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (text[0] < '0' || text[0] > '9' || *end != '\0' || errno != 0 || value < min || value > max)
    usage((std::string("bad value for ") + option + ": " + text).c_str());
  return static_cast<uint32_t>(value);
}

// KIND:W1,W2,... with the word count of the kind's poster.
LauncherPost postEvent(const char* text) {
  LauncherPost post;
  if (!vsLauncherPost_parse(text, &post)) usage((std::string("bad value for --post: ") + text).c_str());
  return post;
}

// An --option pair for the test port.
void option(const char* text) {
  std::string key, value;
  if (!vsTestPort_splitPair(text, &key, &value))
    usage((std::string("bad value for --option: ") + text).c_str());
  vsTestPort_setOption(key.c_str(), value.c_str());
}

bool endsWith(const char* text, const char* suffix) {
  const size_t n = std::strlen(text), m = std::strlen(suffix);
  return n >= m && std::strcmp(text + n - m, suffix) == 0;
}

bool takesValue(const char* vmArg) {
  return std::strcmp(vmArg, "-native_memory") == 0 || std::strcmp(vmArg, "-cp") == 0 ||
         std::strcmp(vmArg, "-classpath") == 0;
}

Options parse(int argc, char** argv) {
  Options o;
  vsTestPort_setOption("default.timezone", "GMT");
  int i = 1;
  for (; i < argc; ++i) {
    const char* a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(a, "--memory") == 0 && hasValue)
      o.memory = number(a, argv[++i], 0, kMaxMemory);
    else if (std::strcmp(a, "--memory-offset") == 0 && hasValue)
      o.memoryOffset = number(a, argv[++i], 0, 4096);
    else if (std::strcmp(a, "--runs") == 0 && hasValue)
      o.runs = number(a, argv[++i], 1, 1000);
    else if (std::strcmp(a, "--net-timeout") == 0 && hasValue)
      o.netTimeout = number(a, argv[++i], 1, UINT32_MAX);
    else if (std::strcmp(a, "--tck-jar") == 0 && hasValue)
      o.tckJar = argv[++i];
    else if (std::strcmp(a, "--check-image") == 0)
      o.inspection = VmInspection::CheckImage;
    else if (std::strcmp(a, "--dump-image") == 0)
      o.inspection = VmInspection::DumpImage;
    else if (std::strcmp(a, "--dump-start") == 0)
      o.inspection = VmInspection::DumpStart;
    else if (std::strcmp(a, "--gc-pause") == 0)
      o.gcPause = true;
    else if (std::strcmp(a, "--jit-requests") == 0)
      o.jitRequests = true;
    else if (std::strcmp(a, "--jit-listing") == 0 && hasValue)
      o.jitListing = argv[++i];
    else if (std::strcmp(a, "--jit-stats") == 0)
      o.jitStats = true;
    else if (std::strcmp(a, "--post") == 0 && hasValue)
      o.posts.push_back(postEvent(argv[++i]));
    else if (std::strcmp(a, "--option") == 0 && hasValue)
      option(argv[++i]);
    else if (std::strcmp(a, "--help") == 0)
      usage(nullptr);
#ifdef VS_GC_DEBUG
    else if (std::strcmp(a, "--gc-stress") == 0)
      o.gcStress = true;
    else if (std::strcmp(a, "--verify-stats") == 0)
      o.verifyStats = true;
#endif
    else
      break;
  }
  for (; i < argc; ++i) {
    char* a = argv[i];
    if (std::strcmp(a, "--") == 0) {
      ++i;
      break;
    }
    if (std::strcmp(a, "--jit-requests") == 0) {
      o.jitRequests = true;
      continue;
    }
    if (a[0] != '-' && a[0] != '+' && a[0] != '=') break;
    o.vmArgs.push_back(a);
    if (takesValue(a) && i + 1 < argc && std::strcmp(argv[i + 1], "--") != 0) o.vmArgs.push_back(argv[++i]);
  }
  if (i < argc && endsWith(argv[i], ".jar")) o.jar = argv[i++];
  if (i < argc) o.className = argv[i++];
  for (; i < argc; ++i) o.appArgs.push_back(argv[i]);
  return o;
}

// The read-only pages of the program and its libraries are mapped at once
// (ce/substrate/code_pages.h) instead of by a page fault for every few pages
// the start touches. The call is a pre-initializer, run ahead of every
// constructor and, in a dynamically linked launcher, of the C library's own
// initializers and the program's entry point: their pages are not touched
// yet then.
//
// So are the program's own writable pages past those the dynamic loader
// wrote (its data, the VM variables and its zeroed data): the constructors,
// the VM variables' snapshot and the run write all of them but a page or
// two, each page a fault of its own. The pages the dynamic loader made
// read-only after relocating them (the relocated read-only-after-start
// area's whole pages) are mapped already and would refuse the advice: they
// are left out, not asked for.
void mapWritablePages() {
  const uintptr_t at = getauxval(AT_PHDR);
  const auto* headers = reinterpret_cast<const ElfW(Phdr)*>(at);
  const size_t count = getauxval(AT_PHNUM);
  const uintptr_t page = static_cast<uintptr_t>(getauxval(AT_PAGESZ));
  // Where the program was loaded against where it was linked (0 unless
  // position-independent).
  uintptr_t bias = 0;
  for (size_t i = 0; headers != nullptr && i < count; ++i)
    if (headers[i].p_type == PT_PHDR) bias = at - headers[i].p_vaddr;
  // The pages made read-only: from the area's first page up to the page its
  // end falls in, as the dynamic loader rounds them.
  uintptr_t readOnlyFirst = 0;
  uintptr_t readOnlyEnd = 0;
  for (size_t i = 0; headers != nullptr && i < count; ++i)
    if (headers[i].p_type == PT_GNU_RELRO) {
      const uintptr_t start = bias + headers[i].p_vaddr;
      readOnlyFirst = start / page * page;
      readOnlyEnd = (start + headers[i].p_memsz) / page * page;
    }
  for (size_t i = 0; headers != nullptr && i < count; ++i) {
    const ElfW(Phdr)& segment = headers[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0 || segment.p_memsz == 0) continue;
    const uintptr_t start = bias + segment.p_vaddr;
    uintptr_t first = start / page * page;
    const uintptr_t end = (start + segment.p_memsz + page - 1) / page * page;
    if (first >= readOnlyFirst && first < readOnlyEnd) first = readOnlyEnd;
    if (first < end) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
  }
}

void mapCodePages(int, char**, char**) {
  vsCodePages_map();
  mapWritablePages();
}
[[gnu::section(".preinit_array"), gnu::used]] void (*const kMapCodePages)(int, char**, char**) = mapCodePages;

// The low blocks of the command being run, released after it.
std::vector<void*> gLowBlocks;

void* lowBlock(size_t bytes) {
  void* block = vsLow_alloc(bytes);
  if (block != nullptr) gLowBlocks.push_back(block);
  return block;
}

// The archives the command maps, unmapped after it.
struct LowMapping {
  void* start;
  size_t bytes;
};
std::vector<LowMapping> gLowMappings;

// The archive's bytes, after a line on stderr when they are no archive.
const uint8_t* checked(const char* path, const uint8_t* bytes, uint32_t size) {
  if (!vs_zip::isReadableArchive(bytes, size))
    std::fprintf(stderr, "vmrun: %s is not a readable archive\n", path);
  return bytes;
}

// The whole archive in low memory; exits when the file cannot be read. Bytes
// that are no archive are handed to the VM all the same (it then finds no
// classes in them), after a line that says so. A regular file is mapped
// (its pages are the page cache's: nothing is copied and no page faults);
// anything else, or a file that cannot be mapped, is read straight into a
// block sized by the file's size when it has one (each page is touched
// once); a block that fills up (a pipe, a file that grew) is replaced by one
// twice as large.
const uint8_t* readArchive(const char* path, uint32_t* size) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    std::fprintf(stderr, "vmrun: %s is not a readable archive (cannot open: %s)\n", path,
                 std::strerror(errno));
    std::exit(kUsageError);
  }
  struct stat info;
  const bool sized =
      fstat(fileno(f), &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= off_t{kMaxMemory};
  if (sized && info.st_size > 0) {
    const size_t bytes = static_cast<size_t>(info.st_size);
    if (const void* mapped = vsLow_mapFile(fileno(f), bytes)) {
      std::fclose(f);
      gLowMappings.push_back({const_cast<void*>(mapped), bytes});
      *size = static_cast<uint32_t>(bytes);
      return checked(path, static_cast<const uint8_t*>(mapped), *size);
    }
  }
  // One byte more than the file, so that the read meeting its end has room.
  size_t capacity = sized ? static_cast<size_t>(info.st_size) + 1 : size_t{65536};
  auto* block = static_cast<uint8_t*>(vsLow_alloc(capacity));
  size_t used = 0;
  for (;;) {
    if (block == nullptr) {
      std::fprintf(stderr, "vmrun: no low memory for %s\n", path);
      std::exit(kUsageError);
    }
    if (used == capacity) {
      // Room for one byte beyond the largest archive, which then stops it.
      capacity = std::min<size_t>(2 * capacity, size_t{kMaxMemory} + 2);
      auto* larger = static_cast<uint8_t*>(vsLow_alloc(capacity));
      if (larger != nullptr) std::memcpy(larger, block, used);
      vsLow_free(block);
      block = larger;
      continue;
    }
    const size_t n = std::fread(block + used, 1, capacity - used, f);
    if (n == 0) break;
    used += n;
    if (used > kMaxMemory) {
      std::fprintf(stderr, "vmrun: %s is too large\n", path);
      std::exit(kUsageError);
    }
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    std::fprintf(stderr, "vmrun: %s is not a readable archive (cannot read it)\n", path);
    std::exit(kUsageError);
  }
  gLowBlocks.push_back(block);
  *size = static_cast<uint32_t>(used);
  return checked(path, block, *size);
}

// A low copy of a string.
const char* lowString(const char* text) {
  const size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(lowBlock(n + 1));
  if (copy == nullptr) {
    std::fprintf(stderr, "vmrun: out of low memory\n");
    std::exit(kUsageError);
  }
  std::memcpy(copy, text, n + 1);
  return copy;
}

// The listing hook of --jit-listing: methods of the classes whose name
// begins with one of the prefixes (separated by commas).
VS_VMBSS(const char*) listingPrefixes{};

void printListing(const VmRef* method, const VmRef* code) {
  const VmSymbol* name = vsMethod_holderClass(vsRef_as<MethodRecord>(*method))->classInfo->name.get();
  for (const char* p = listingPrefixes; *p != 0;) {
    const char* end = std::strchr(p, ',');
    const size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
    if (n > 0 && name->length >= n && std::memcmp(name->bytes, p, n) == 0) {
      jitListing_print(vsOutputStream_console(), method, code);
      return;
    }
    p += end != nullptr ? n + 1 : n;
  }
}

// Prints the run's compile statistics; false when nothing was compiled.
bool printCompileStats() {
  const JitCompileStats stats = jitCompiler_stats();
  std::fprintf(stderr, "jit: %u compiled, %u refused, %u failed\n", stats.compiled, stats.refused,
               stats.failed);
  for (int32_t slot = 0; slot < kJitSlotCount; ++slot)
    if (stats.missing[slot] != 0)
      std::fprintf(stderr, "jit: slot %d missing in %u\n", slot, stats.missing[slot]);
  if (const JitMoves moves = jitPolicy_moves(); moves.all != 0)
    std::fprintf(stderr,
                 "jit: %u frames moved into compiled code at a yield point, %u past their method's entry\n",
                 moves.all, moves.pastEntry);
  if (stats.compiled != 0) return true;
  std::fprintf(stderr, "jit: nothing compiled\n");
  return false;
}

// The compile call of --jit-requests.
int32_t printCompileRequest(MethodRecord* method, uint32_t bci) {
  const VsOutputStream* console = vsOutputStream_console();
  vsOutputStream_print(console, "compile request ");
  vsTypeText_printMethod(console, method);
  vsOutputStream_print(console, " bci %d\n", static_cast<int32_t>(bci));
  jitEntry_setInterpreted(method);
  return 0;
}

void* runVm(void* arg) {
  auto* in = static_cast<RunInput*>(arg);
  vsVm_printBanner();
  const int32_t reset = vsVm_initializeVariables();
  vsVm_setVmId(1);
  vsVm_setInspection(in->options->inspection);
  if (in->options->gcStress) vsGC_stress = GcStress{1, 1, 1, 0};
  if (in->options->jitRequests) {
    jitPolicy_setCompileCall(printCompileRequest);
  } else if (kCompiledCodeRuns) {
    // Compiled code runs here: the compiler installs what it compiles.
    jitCompiler_start();
  }
  if (in->options->jitListing != nullptr || in->options->jitStats) {
    jitCompiler_start();
    // A listing shows code compiled and dropped (the same methods in
    // every tree); the statistics alone count a run's own compilations.
    jitCompiler_setCompileOnly(!kCompiledCodeRuns || in->options->jitListing != nullptr);
    listingPrefixes = in->options->jitListing;
    if (listingPrefixes != nullptr) jitCompiler_setListingHook(printListing);
  }
  if (reset != 0) {
    in->status = reset;
    return nullptr;
  }
  in->status = vsVm_run(1, in->params, static_cast<int32_t>(in->options->vmArgs.size()),
                        in->options->vmArgs.data(), nullptr);
  if (in->status == 0 && vsVmFlags().SlaveMode != 0) {
    // The host's side of a slave VM: a step, then a wait of the time the VM
    // asks for (at most a second, cut short by an event), until it ends.
    for (int64_t wake = vsScheduler_timeSlice(); wake != kSlaveVmEnded; wake = vsScheduler_timeSlice())
      if (wake > 0)
        JkVmEventWait(static_cast<int32_t>(wake < kSlaveLongestWaitMs ? wake : kSlaveLongestWaitMs));
    in->status = vsVm_lastExitStatus();
  }
  return nullptr;
}

// One command: argc words of argv, argv[0] standing for the program.
int runCommand(int argc, char** argv) {
  Options options = parse(argc, argv);

  auto* params = static_cast<VmStartParams*>(lowBlock(sizeof(VmStartParams)));
  auto* args =
      static_cast<VmPtr<const char>*>(lowBlock((options.appArgs.size() + 1) * sizeof(VmPtr<const char>)));
  auto* memory = static_cast<uint8_t*>(lowBlock(size_t{options.memory} + options.memoryOffset + 4));
  if (params == nullptr || args == nullptr || memory == nullptr) {
    std::fprintf(stderr, "vmrun: out of low memory\n");
    return kUsageError;
  }
  if (options.className != nullptr) params->mainClass = lowString(options.className);
  for (size_t i = 0; i < options.appArgs.size(); ++i) args[i] = lowString(options.appArgs[i]);
  params->arguments = args;
  if (options.jar != nullptr) params->jarAddress = readArchive(options.jar, &params->jarSize);
  params->memorySize = options.memory;
  params->memoryAddress = vsWord_fromPointer(memory + options.memoryOffset);
  if (options.tckJar != nullptr) {
    auto* harness = static_cast<VmWord*>(lowBlock(8 * sizeof(VmWord)));
    if (harness == nullptr) {
      std::fprintf(stderr, "vmrun: out of low memory\n");
      return kUsageError;
    }
    uint32_t size = 0;
    harness[kVsVm_harnessJarAddress] = vsWord_fromPointer(readArchive(options.tckJar, &size));
    harness[kVsVm_harnessJarSize] = size;
    // Word 1 non-zero: the test JAR is given, no test socket protocol.
    harness[1] = 1;
    params->testHarness = harness;
  }

#if VS_LAUNCHER_NET
  vsCeNet_setTimeoutCap(options.netTimeout);
#endif
  int32_t status = 0;
  for (uint32_t run = 0; run < options.runs; ++run) {
    if (!VmSyncCreate()) {
      std::fprintf(stderr, "vmrun: cannot create the VM sync object\n");
      return kUsageError;
    }
    VmTickBaseInit();
    if (HttpInitialize() != 1) std::fprintf(stderr, "vmrun: the HTTP connections cannot be set up\n");
    RunInput in{params, &options, -1};
    std::atomic<bool> runEnded{false};
    std::thread poster;
    if (!options.posts.empty()) poster = std::thread(vsLauncherPost_all, &options.posts, &runEnded);
    // To the CE layer the run is a thread of its own, as when it had one: its
    // id is not the one this thread had before it, nor the one after it.
    vsCeThread_renewCurrent();
    const bool ran = vsLowStack_call(runVm, &in, kVmStackBytes, nullptr);
    vsCeThread_renewCurrent();
    runEnded = true;
    if (poster.joinable()) poster.join();
    if (!ran) {
      std::fprintf(stderr, "vmrun: cannot start the VM thread\n");
      return kUsageError;
    }
    HttpFinalize();
    cJWinSock::release(true);
    cJConnManager::closeConnection(true);
    VmSyncDelete();
    status = in.status;
  }
  if (options.gcPause) std::fprintf(stderr, "longest GC pause %u us\n", unsigned{vsGC_longestPauseMicros()});
  if (options.jitStats && !printCompileStats() && status == 0) status = kNothingCompiled;
#ifdef VS_GC_DEBUG
  if (options.verifyStats)
    std::fprintf(stderr, "heap verify: %u runs, %u compiled frames\n", unsigned{vsHeapVerifier_counts.runs},
                 unsigned{vsHeapVerifier_counts.compiledFrames});
#endif
  return status & 0xff;
}

// A batch line's command: the line's words after a stand-in program name,
// with the test port's options and the low blocks of that line alone.
int runLine(int argc, char** argv) {
  std::vector<char*> words{const_cast<char*>("vmrun")};
  words.insert(words.end(), argv, argv + argc);
  vsTestPort_clearOptions();
  const int status = runCommand(static_cast<int>(words.size()), words.data());
  for (void* block : gLowBlocks) vsLow_free(block);
  gLowBlocks.clear();
  for (const LowMapping& m : gLowMappings) vsLow_unmap(m.start, m.bytes);
  gLowMappings.clear();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // One malloc arena for the process: the VM thread's first allocation
  // would otherwise map, trim and protect an arena of its own at every
  // start.
  mallopt(M_ARENA_MAX, 1);
  if (!SectionSnapshotCreate()) {
    std::fprintf(stderr, "vmrun: cannot take the snapshot of the VM variables\n");
    return kUsageError;
  }
  const int status = argc == 3 && std::strcmp(argv[1], "batch") == 0 ? vsBatch_main(argv[2], runLine)
                                                                     : runCommand(argc, argv);
  SectionSnapshotDelete();
  return status;
}
