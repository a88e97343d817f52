// midprun: the test launcher of a MIDP application, started the way the
// host starts it (OamsVmStartMIDP) and driven by vmId from a control thread.
//
//   midprun [--jad F] --jar F [--class NAME] [--jar-reader] [--heap N]
//           [--vmid N] [--tck [--tck-jar F --tck-class NAME [--tck-jad F]]]
//           [--suspend-on E] [--resume-on E] [--pause-on E]
//           [--stop-on E] [--terminate-on E] [--twice] [--option K=V]...
//           [--property K=V]... [--suite ID [--kill-at-mutation K]
//           [--fork-kills FIRST STEP DIR]]
//           [--domain N] [--trusted] [--answer A]... [--net-timeout MS]
//           [--screenshot FILE] [--audio sdl|null|DIR] [--post KIND:WORDS]...
//           [--on NAME post KIND:WORDS]... [--on NAME shot FILE]...
//           [-- VM-PARAMS]
//
// The JAD, the JAR, the class name, the record and the heap (4 MiB unless
// --heap; on x86-64 from a 2 MiB boundary, advised as huge pages) are
// copied into low memory; --jar-reader hands the JAR through a
// reader only. --tck makes it a compatibility-test run: the record carries
// low test parameters with empty buffers, so the start fetches the test's
// JAD and JAR from the test server; with --tck-jar and --tck-class the
// parameters come preloaded with that test JAR, its class name and the
// --tck-jad descriptor (if any), and nothing is fetched. The VM runs on a
// low-stack thread. The event handler prints
// "event E P" on standard output and hands the event to the control
// thread (started only for --twice or an action to perform), which
// performs the actions named for it: suspend, resume (once
// the adapter has begun its blocking wait), pause, stop, terminate, and
// with --twice on event 20 a second OamsVmStartMIDP, printed as "second
// start R" (refused while the run goes on); --twice also starts the
// application once more after its run has ended ("second run R", R that
// run's result). --property pairs are answered by JkPropertyGetString
// before the host's; --option pairs are the test port's JkOptionGetString
// answers.
// --suite (x86-64, CE_ROOT set) runs an installed suite instead of --jar:
// the root overrides are loaded, the suite storage started and the suite
// made the current one; its JAR is handed through the reader, its JAD is
// the .raw's entry 1 and the MIDlet its first unless --class names one.
// Its record-store quota is taken before the run and cleared after it, and
// a hidden window of its own, made when SMS first asks for it, is the VM
// window whose handle its SMS ports are opened with.
// --kill-at-mutation K then kills the process in the run's K-th mutating
// file call (start-up's own calls are not counted). --fork-kills FIRST
// STEP DIR instead kills a child forked in the run's calls FIRST, FIRST +
// STEP, ... (ce/fs/testhooks.h: each child is the run up to that call,
// killed in it) while the run goes on; after each child's end the device
// root (CE_ROOT) as it left it is copied to DIR/K (regular files with their
// times, directories and links) and "killed K STATUS" goes to standard
// output (STATUS the child's wait status), then at the run's end
// "mutations N", the run's mutating calls.
// Permissions: the suite's protection domain with its stored settings, and
// the trusted word of its domain; without --suite the defaults of domain
// --domain N (2 unless given) with nothing stored, untrusted unless
// --trusted. --tck also makes permission 0 allowed. Each entry into the
// confirmation-dialog mode prints "dialog N", runs the --on steps of the
// marker "dialogN" (the question's dialog is on the screen then, and posts
// go to its queues) and posts the N-th --answer, if any: "A,M" allowed (0
// or 1) and mode, "choice,C" or "cancel".
// The virtual screen is made before the run with the VM window's geometry
// on the default profile (normal rectangle (0, 26, 240, 274), full screen
// (0, 26, 240, 294), pitches 2 and 480; its lock and unlock calls counted)
// and destroyed after it, the fonts initialised after its creation and
// finalised before its destruction; --screenshot FILE first writes the current
// rectangle as binary PPM (P6), each pixel as the graphics code maps it to
// RGB.
// The network port is set up before the run (HttpInitialize) and torn down
// after it (HttpFinalize, the forced releases of the socket layer and the
// data connection); --net-timeout MS caps every time-out of the network
// layer (x86-64). Between the SUSPENDED and the RESUMED event the port
// reads the VM window's state as paused (2).
// SMS connections go through Sentrel (x86-64), which is finished after
// the run; elsewhere the test port has no SMS.
// The media players play through the CE sound layer (x86-64): --audio sdl
// to the audio device, null (the default) nowhere, any other value captures
// into that host directory (mix.wav, wave-N.wav, midi-N.log, devices.log);
// the layer is shut down after the run, which closes the capture files.
// Elsewhere the test port offers no media types and --audio is refused.
// --post KIND:WORDS posts as vmrun's does (launcher_posts.h): from a host
// thread, in order, each until accepted. Steps: when the MIDlet prints the
// console line "@NAME", on the VM thread before the print returns, each
// --on NAME step runs in the order given: "post KIND:WORDS" posts the event
// once, "shot FILE" writes the current rectangle as --screenshot does
// (while a drawing pass holds the screen, when the pass ends). A
// MIDlet that prints a marker and then waits for its next key is thus
// driven without timing. The VM's key queue holds only a few events, so a
// post it refuses, and every later one while any waits, is queued in order
// for a host thread that posts each as --post does. A step whose marker
// never came ("step NAME never came"), a post still waiting when the run
// ends ("step NAME: the event still waited at the end"), a shot still
// waiting for a drawing pass ("step NAME: the shot waited for a drawing
// pass to end") or an unwritten shot makes the exit status 2.
// Before the start "heap 0xADDR SIZE" goes to
// standard error, at the end "result R" to standard output. The VM's trace
// and the test port's lines go to standard error, the console to standard
// output. Exit status 0, or 2 for a usage or file error.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ce/substrate/low_memory.h"
#include "ce/substrate/low_thread.h"
#include "port/host/section_snapshot.h"
#if VS_MIDPRUN_SUITES
#include "ce/fs/testhooks.h"
#include "port/random_access_file.h"
#include "storage/ojfs.h"
#include "storage/policy.h"
#include "storage/rawfile.h"
#include "storage/roots.h"
#include "storage/suitefiles.h"
#include "storage/suitestore.h"
#endif
#include "port/kjava_gfx/jk_gfx_font.h"
#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "port/kjava_gfx/kjava_gfx.h"
#include "port/kjava_gfx/kjava_gfx_display.h"
#include "port/midp20_permission.h"
#if VS_LAUNCHER_NET
#include "ce/net/winsock.h"
#endif
#if VS_MIDPRUN_SMS
#include "ce/user/window.h"
#include "port/wap_sms.h"
#endif
#if VS_MIDPRUN_AUDIO
#include "ce/mm/mmconfig.h"
#endif
#include "port/conn_manager.h"
#include "port/jk_http.h"
#include "port/jk_socket.h"
#include "port/vm_sync.h"
#include "port/vm_tick.h"
#include "port/vm_window.h"
#include "tools/testport/launcher_posts.h"
#include "tools/testport/test_port.h"
#include "vm/services/events/event_posters.h"
#include "vm/services/lifecycle/midp_start.h"
#include "vm/services/lifecycle/vm_callback.h"

namespace {

constexpr int kUsageError = 2;
constexpr int32_t kDefaultHeap = 4 << 20;
constexpr size_t kVmStackBytes = size_t{8} << 20;
constexpr int32_t kAppStarted = 20;

// The buffers of a test run's parameters.
constexpr int32_t kTckJarBytes = 1 << 20;
constexpr int32_t kTckDescriptorBytes = 64 << 10;
constexpr int32_t kTckUrlBytes = 256;
constexpr int32_t kTckClassNameBytes = 256;

enum class Action { Suspend, Resume, Pause, Stop, Terminate };

// An answer of the confirmation dialog: a command event of kind 13.
struct Answer {
  int32_t code;
  int32_t first;
  int32_t second;
};
constexpr int32_t kDialogKind = 13;
constexpr int32_t kAnswerPermission = 0x10008;
constexpr int32_t kAnswerChoice = 0x10009;
constexpr int32_t kAnswerCancel = 0x1000a;
constexpr int32_t kDefaultDomain = 2;

struct Trigger {
  int32_t event;
  Action action;
};

struct Options {
  const char* jad = nullptr;
  const char* jar = nullptr;
  const char* className = nullptr;
  bool jarReader = false;
  bool tck = false;
  const char* tckJar = nullptr;
  const char* tckJad = nullptr;
  const char* tckClass = nullptr;
  int32_t heap = kDefaultHeap;
  int32_t vmId = 1;
  bool twice = false;
  int32_t suite = -1;
  int64_t killAt = 0;
  int64_t forkFirst = 0;  // --fork-kills
  int64_t forkStep = 1;
  const char* killCopies = nullptr;
  int32_t domain = kDefaultDomain;
  bool trusted = false;
  int32_t netTimeout = 0;  // 0: the layer's own time-outs
  const char* screenshot = nullptr;
  const char* audio = nullptr;
  std::vector<Trigger> triggers;
  std::vector<LauncherPost> posts;
  std::vector<const char*> vmParams;
};

// A step of --on: at the marker line "@name", the post or the shot.
struct Step {
  std::string name;
  bool shot;
  LauncherPost post;
  std::string file;
  bool came;
};

// The steps (read by the console hook on the VM thread, after parsing) and
// whether one failed.
std::vector<Step> gSteps;
std::atomic<bool> gStepFailed{false};

// The step posts that wait, in order: the console hook queues a post here
// when the VM refuses it or others wait; the step poster takes the first
// off only once it has been accepted, so a later post never overtakes.
std::mutex gWaitingLock;
std::condition_variable gWaitingArrived;
std::deque<const Step*> gWaitingPosts;  // guarded by gWaitingLock
std::atomic<bool> gRunEnded{false};

// A step's post: at once while none waits, else behind the waiting ones.
void postStep(const Step& step) {
  std::lock_guard<std::mutex> guard(gWaitingLock);
  if (gWaitingPosts.empty() && vsLauncherPost_once(step.post) != 0) return;
  gWaitingPosts.push_back(&step);
  gWaitingArrived.notify_one();
}

// The step poster's thread: each waiting post until accepted or the run ends.
void postWaitingSteps() {
  for (;;) {
    const Step* step;
    {
      std::unique_lock<std::mutex> guard(gWaitingLock);
      gWaitingArrived.wait(guard, [] { return !gWaitingPosts.empty() || gRunEnded.load(); });
      if (gWaitingPosts.empty()) return;
      step = gWaitingPosts.front();
    }
    if (!vsLauncherPost_until(step->post, &gRunEnded)) return;
    std::lock_guard<std::mutex> guard(gWaitingLock);
    gWaitingPosts.pop_front();
  }
}

// Ends the step poster once the run is over.
void endStepPoster(std::thread* poster) {
  {
    std::lock_guard<std::mutex> guard(gWaitingLock);
    gRunEnded = true;
    gWaitingArrived.notify_one();
  }
  if (poster->joinable()) poster->join();
}

[[noreturn]] void usage(const char* message) {
  std::fprintf(stderr, "midprun: %s\n", message);
  std::fprintf(stderr,
               "usage: midprun [--jad F] --jar F [--class NAME] [--jar-reader] [--heap N] [--vmid N]\n"
               "               [--tck [--tck-jar F --tck-class NAME [--tck-jad F]]]\n"
               "               [--suspend-on E] [--resume-on E] [--pause-on E] [--stop-on E]\n"
               "               [--terminate-on E] [--twice] [--option K=V]... [--property K=V]...\n"
               "               [--suite ID [--kill-at-mutation K] [--fork-kills FIRST STEP DIR]]\n"
               "               [--domain N] [--trusted]\n"
               "               [--answer A]... [--net-timeout MS] [--screenshot FILE]\n"
               "               [--audio sdl|null|DIR] [--post KIND:WORDS]...\n"
               "               [--on NAME post KIND:WORDS]... [--on NAME shot FILE]...\n"
               "               [-- VM-PARAMS]\n");
  std::exit(kUsageError);
}

int32_t number(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 0);
  if (*text == '\0' || *end != '\0' || value < INT32_MIN || value > INT32_MAX) usage("bad number");
  return static_cast<int32_t>(value);
}

// "K=V" split at the first '='.
void pair(const char* text, std::string* key, std::string* value) {
  if (!vsTestPort_splitPair(text, key, value)) usage("expected K=V");
}

LauncherPost launcherPost(const char* text) {
  LauncherPost post;
  if (!vsLauncherPost_parse(text, &post)) usage("bad event for --post or --on NAME post");
  return post;
}

// The answers of --answer, used in order.
std::vector<Answer> gAnswers;

Answer answer(const std::string& text) {
  if (text == "cancel") return {kAnswerCancel, 0, 0};
  const size_t comma = text.find(',');
  if (comma == std::string::npos) usage("bad answer");
  const std::string head = text.substr(0, comma);
  const int32_t value = number(text.substr(comma + 1).c_str());
  if (head == "choice") return {kAnswerChoice, value, 0};
  return {kAnswerPermission, number(head.c_str()), value};
}

Options parse(int argc, char** argv) {
  static const struct {
    const char* flag;
    Action action;
  } kTriggers[] = {{"--suspend-on", Action::Suspend},
                   {"--resume-on", Action::Resume},
                   {"--pause-on", Action::Pause},
                   {"--stop-on", Action::Stop},
                   {"--terminate-on", Action::Terminate}};
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    auto value = [&]() -> const char* {
      if (!hasValue) usage("missing value");
      return argv[++i];
    };
    if (a == "--") {
      for (++i; i < argc; ++i) o.vmParams.push_back(argv[i]);
      break;
    }
    bool trigger = false;
    for (const auto& t : kTriggers)
      if (a == t.flag) {
        o.triggers.push_back({number(value()), t.action});
        trigger = true;
      }
    if (trigger) continue;
    if (a == "--jad") {
      o.jad = value();
    } else if (a == "--jar") {
      o.jar = value();
    } else if (a == "--class") {
      o.className = value();
    } else if (a == "--jar-reader") {
      o.jarReader = true;
    } else if (a == "--heap") {
      o.heap = number(value());
    } else if (a == "--vmid") {
      o.vmId = number(value());
    } else if (a == "--tck") {
      o.tck = true;
    } else if (a == "--tck-jar") {
      o.tckJar = value();
    } else if (a == "--tck-jad") {
      o.tckJad = value();
    } else if (a == "--tck-class") {
      o.tckClass = value();
    } else if (a == "--suite") {
      o.suite = number(value());
      if (o.suite < 0) usage("bad suite id");
    } else if (a == "--kill-at-mutation") {
      o.killAt = number(value());
      if (o.killAt < 1) usage("bad mutation count");
    } else if (a == "--fork-kills") {
      o.forkFirst = number(value());
      o.forkStep = number(value());
      o.killCopies = value();
      if (o.forkFirst < 1 || o.forkStep < 1) usage("bad mutation count");
    } else if (a == "--domain") {
      o.domain = number(value());
      if (o.domain < 0) usage("bad domain");
    } else if (a == "--trusted") {
      o.trusted = true;
    } else if (a == "--answer") {
      gAnswers.push_back(answer(value()));
    } else if (a == "--net-timeout") {
      o.netTimeout = number(value());
      if (o.netTimeout < 1) usage("bad time-out");
    } else if (a == "--screenshot") {
      o.screenshot = value();
    } else if (a == "--audio") {
      o.audio = value();
      if (*o.audio == '\0') usage("bad audio");
#if !VS_MIDPRUN_AUDIO
      usage("--audio is not supported here");
#endif
    } else if (a == "--post") {
      o.posts.push_back(launcherPost(value()));
    } else if (a == "--on") {
      Step step{value(), false, {}, {}, false};
      const std::string what = value();
      if (what == "post") {
        step.post = launcherPost(value());
      } else if (what == "shot") {
        step.shot = true;
        step.file = value();
      } else {
        usage("--on NAME takes post or shot");
      }
      if (step.name.empty()) usage("--on needs a name");
      gSteps.push_back(step);
    } else if (a == "--twice") {
      o.twice = true;
    } else if (a == "--option" || a == "--property") {
      std::string k, v;
      pair(value(), &k, &v);
      if (a == "--option")
        vsTestPort_setOption(k.c_str(), v.c_str());
      else
        vsTestPort_setProperty(k, v);
    } else {
      usage(("unknown argument " + a).c_str());
    }
  }
  if (o.suite >= 0 && o.jar != nullptr) usage("--suite and --jar exclude each other");
  if ((o.killAt > 0 || o.forkFirst > 0) && o.suite < 0)
    usage("--kill-at-mutation and --fork-kills go with --suite");
  if (o.killAt > 0 && o.forkFirst > 0) usage("--kill-at-mutation and --fork-kills exclude each other");
#if !VS_MIDPRUN_SUITES
  if (o.suite >= 0) usage("--suite is not supported here");
#endif
  if (o.jar == nullptr && o.suite < 0) usage("no --jar");
  if (o.heap < 1) usage("bad heap size");
  if ((o.tckJar != nullptr || o.tckJad != nullptr || o.tckClass != nullptr) &&
      (!o.tck || o.tckJar == nullptr || o.tckClass == nullptr))
    usage("--tck-jar and --tck-class go with --tck");
  return o;
}

// A low copy of the file, with its size, and a zero byte after it. The
// file is read straight into a low block of its size (the first 64 KiB
// for what has none, a pipe), which is doubled while the data goes on.
[[noreturn]] void tooLarge(const char* path) {
  std::fprintf(stderr, "midprun: %s is too large\n", path);
  std::exit(kUsageError);
}

#if VS_MIDPRUN_SUITES
// Copies the tree at host path from to the new path to: directories,
// symbolic links and regular files with their access and modification
// times; other kinds are left out. False on the first failure.
bool copyTree(const std::string& from, const std::string& to) {
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
    const ssize_t n = readlink(from.c_str(), target.data(), target.size());
    return n >= 0 && symlink(target.substr(0, static_cast<size_t>(n)).c_str(), to.c_str()) == 0;
  }
  if (S_ISDIR(st.st_mode)) {
    DIR* directory = opendir(from.c_str());
    bool ok = directory != nullptr && mkdir(to.c_str(), st.st_mode & 07777) == 0;
    while (ok) {
      const dirent* entry = readdir(directory);
      if (entry == nullptr) break;
      const std::string name = entry->d_name;
      if (name != "." && name != "..") ok = copyTree(from + "/" + name, to + "/" + name);
    }
    if (directory != nullptr) closedir(directory);
    return ok;
  }
  if (!S_ISREG(st.st_mode)) return true;
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  off_t at = 0;
  while (in >= 0 && out >= 0 && at < st.st_size &&
         sendfile(out, in, &at, static_cast<size_t>(st.st_size - at)) > 0) {
  }
  const timespec times[2] = {st.st_atim, st.st_mtim};
  const bool ok = in >= 0 && out >= 0 && at == st.st_size && futimens(out, times) == 0;
  if (in >= 0) close(in);
  if (out >= 0) close(out);
  return ok;
}

// --fork-kills: the run's count before its first call, and the folder of
// the copies.
int64_t gMutationBase = 0;
const char* gKillCopies = nullptr;

// A forked kill's end: the root it left copied, then its line.
void copyKilledRoot(int64_t call, int status) {
  const int64_t k = call - gMutationBase;
  const char* root = std::getenv("CE_ROOT");
  const std::string copy = std::string(gKillCopies) + "/" + std::to_string(k);
  if (root == nullptr || !copyTree(root, copy)) {
    std::fprintf(stderr, "midprun: cannot copy the device root to %s\n", copy.c_str());
    std::exit(kUsageError);
  }
  vsTestPort_putLine("killed %lld %d", static_cast<long long>(k), status);
}
#endif

uint8_t* lowBlockFor(const char* path, size_t bytes) {
  auto* block = static_cast<uint8_t*>(vsLow_alloc(bytes));
  if (block == nullptr) {
    std::fprintf(stderr, "midprun: no low memory for %s\n", path);
    std::exit(kUsageError);
  }
  return block;
}

uint8_t* readFile(const char* path, int32_t* size) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    std::fprintf(stderr, "midprun: cannot open %s\n", path);
    std::exit(kUsageError);
  }
  struct stat info {};
  size_t capacity = 65536;
  if (fstat(fileno(f), &info) == 0 && S_ISREG(info.st_mode)) {
    if (info.st_size > INT32_MAX) tooLarge(path);
    capacity = static_cast<size_t>(info.st_size) + 1;
  }
  uint8_t* block = lowBlockFor(path, capacity);
  size_t used = 0;
  for (size_t n; (n = std::fread(block + used, 1, capacity - used, f)) > 0;) {
    used += n;
    if (used > static_cast<size_t>(INT32_MAX)) tooLarge(path);
    if (used == capacity) {
      uint8_t* larger = lowBlockFor(path, 2 * capacity);
      std::memcpy(larger, block, used);
      vsLow_free(block);
      block = larger;
      capacity *= 2;
    }
  }
  std::fclose(f);
  *size = static_cast<int32_t>(used);
  return block;
}

// Low test parameters with empty buffers, or null.
VsTckInfo* testParameters() {
  auto* info = static_cast<VsTckInfo*>(vsLow_alloc(sizeof(VsTckInfo)));
  auto* jar = static_cast<uint8_t*>(vsLow_alloc(kTckJarBytes));
  auto* descriptor = static_cast<uint8_t*>(vsLow_alloc(kTckDescriptorBytes));
  auto* url = static_cast<char*>(vsLow_alloc(kTckUrlBytes));
  auto* name = static_cast<char*>(vsLow_alloc(kTckClassNameBytes));
  if (info == nullptr || jar == nullptr || descriptor == nullptr || url == nullptr || name == nullptr)
    return nullptr;
  *info = {};
  info->jarBuffer = jar;
  info->jarSize = kTckJarBytes;
  info->descriptorBuffer = descriptor;
  info->descriptorSize = kTckDescriptorBytes;
  info->jarUrlBuffer = url;
  info->jarUrlSize = kTckUrlBytes;
  info->classNameBuffer = name;
  info->classNameSize = kTckClassNameBytes;
  info->preloaded = 0;
  return info;
}

// Preloads the test parameters with --tck-jar, --tck-jad and --tck-class:
// the JAR and the descriptor are low copies of the files, the class name
// goes into its buffer.
void preloadTest(const Options& o, VsTckInfo* info) {
  int32_t size = 0;
  info->jarBuffer = readFile(o.tckJar, &size);
  info->jarLength = size;
  info->jarSize = size;
  if (o.tckJad != nullptr) {
    info->descriptorBuffer = readFile(o.tckJad, &size);
    info->descriptorLength = size;
    info->descriptorSize = size;
  }
  const size_t length = std::strlen(o.tckClass);
  if (length >= static_cast<size_t>(info->classNameSize)) usage("--tck-class too long");
  std::memcpy(info->classNameBuffer.get(), o.tckClass, length + 1);
  info->preloaded = 1;
}

// The JAR of --jar-reader.
const uint8_t* gJar = nullptr;
int32_t gJarSize = 0;

int32_t readJar(void* buffer, int32_t offset, int32_t size) {
  if (offset < 0 || size < 0 || offset > gJarSize) return -1;
  const int32_t n = size < gJarSize - offset ? size : gJarSize - offset;
  std::memcpy(buffer, gJar + offset, static_cast<size_t>(n));
  return n;
}

#if VS_MIDPRUN_SUITES
// The installed suite's JAR through the reader.
OjfsHandle gSuiteJar = -1;

int32_t readSuiteJar(void* buffer, int32_t offset, int32_t size) {
  if (offset < 0 || size < 0 || ojfs_seek(gSuiteJar, offset, 0) != 0) return -1;
  return ojfs_read(gSuiteJar, buffer, size);
}

[[noreturn]] void suiteFailure(const char* what) {
  std::fprintf(stderr, "midprun: %s\n", what);
  std::exit(kUsageError);
}

#if VS_MIDPRUN_SMS
// Set for a run of an installed suite: its VM window is made on demand.
std::atomic<bool> gSuiteWindow{false};
#endif

// Starts the suite storage and fills the application record from the
// installed suite: JAR through the reader, JAD, the first MIDlet's class.
void loadSuite(const Options& o, JKT_MIDP_Application* app) {
  if (std::getenv("CE_ROOT") == nullptr) suiteFailure("--suite needs CE_ROOT");
  ojfs_loadRootOverrides();
  if (ojms_init() != 0) suiteFailure("cannot start the suite storage");
  OjmsSuiteInfo info;
  if (ojms_getSuiteInfo(o.suite, &info) != 0) suiteFailure("no such suite");
  ojms_setCurrentSuite(o.suite);
  const std::string jar = ojms_getSuiteFilePath(o.suite, OJMS_KIND_JAR);
  gSuiteJar = ojfs_open(jar.c_str(), OJFS_READ_EXISTING);
  OjfsStat status{};
  if (gSuiteJar < 0 || ojfs_fstat(gSuiteJar, &status) != 0) suiteFailure("cannot open the suite's JAR");
  app->jarSize = static_cast<int32_t>(status.size);
  app->jarRead = vsWord_fromPointer(reinterpret_cast<const void*>(&readSuiteJar));
  const int32_t jadSize = ojms_getRawEntrySize(o.suite, 1);
  if (jadSize > 0) {
    auto* jad = static_cast<uint8_t*>(vsLow_alloc(static_cast<size_t>(jadSize)));
    if (jad == nullptr || ojms_readRawEntry(o.suite, 1, jad, jadSize) != jadSize)
      suiteFailure("cannot read the JAD");
    app->jadAddr = jad;
    app->jadSize = jadSize;
  }
#if VS_MIDPRUN_SMS
  gSuiteWindow.store(true);
#endif
  if (o.className == nullptr) {
    OjmsMidletInfo midlet;
    if (ojms_getMidletInfo(o.suite, 0, &midlet) != 0) suiteFailure("the suite has no MIDlet");
    const int32_t length = static_cast<int32_t>(strnlen(midlet.className, sizeof midlet.className));
    auto* name = static_cast<char*>(vsLow_alloc(static_cast<size_t>(length) + 1));
    if (name == nullptr) suiteFailure("out of low memory");
    std::memcpy(name, midlet.className, static_cast<size_t>(length));
    app->className = name;
    app->classNameLen = length;
  }
}
#endif

// The heap area: 2 MiB-aligned inside a low block 4 MiB larger, its 2 MiB
// units advised as huge pages (x86-64), so the VM's first touches of it
// fault in a few huge pages instead of one page for every 4 KiB it reaches.
// When that larger block cannot be had, a block of the heap's own size.
uint8_t* allocHeap(size_t bytes) {
#if defined(__x86_64__)
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  if (void* block = vsLow_alloc(bytes + 2 * kHugePage)) {
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (start + bytes + kHugePage - 1) & ~(kHugePage - 1);
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    return reinterpret_cast<uint8_t*>(start);
  }
#endif
  return static_cast<uint8_t*>(vsLow_alloc(bytes));
}

// The permission states of the run (see the head comment); the trusted
// word goes into the record.
void startPermissions(const Options& o, JKT_MIDP_Application* app) {
  app->trusted = o.trusted ? 1 : 0;
#if VS_MIDPRUN_SUITES
  if (o.suite >= 0) {
    int32_t domain = -1;
    int32_t count = 0;
    if (ojms_openMss(o.suite) != 0 || ojms_getMssDomain(&domain, &count) != 0) domain = -1;
    app->trusted = domain >= 0 ? ojms_isTrustedDomain(domain) : 0;
    ojms_loadDomain(o.suite, 1);
  } else {
    ojms_loadDomain(o.domain, 2);
  }
#endif
  JkMidp20PermissionInitStates();
  JkMidp20PermissionSetCompatibilityTest(o.tck ? 1 : 0);
}

void endPermissions() {
  JkMidp20PermissionFiniStates();
#if VS_MIDPRUN_SUITES
  ojms_unloadDomain();
#endif
}

// Events from the handler to the control thread; -1 ends it.
std::mutex gLock;
std::condition_variable gArrived;
std::deque<int32_t> gEvents;  // guarded by gLock

void handOver(int32_t event) {
  std::lock_guard<std::mutex> guard(gLock);
  gEvents.push_back(event);
  gArrived.notify_one();
}

int32_t nextEvent() {
  std::unique_lock<std::mutex> guard(gLock);
  gArrived.wait(guard, [] { return !gEvents.empty(); });
  const int32_t event = gEvents.front();
  gEvents.pop_front();
  return event;
}

// With --twice the VM thread waits in its handler of event 20 until the
// second start has returned, so the output keeps one order.
bool gTwice = false;
std::condition_variable gSecondDone;
bool gSecondStarted = false;  // guarded by gLock

void handler(int32_t, int32_t event, int32_t param) {
  vsTestPort_putLine("event %d %d", event, param);
  if (event == kVsVmEventSuspended) vsTestPort_setVmState(kVmStatePaused);
  if (event == kVsVmEventResumed) vsTestPort_setVmState(kVmStateRunning);
  handOver(event);
  if (gTwice && event == kAppStarted) {
    std::unique_lock<std::mutex> guard(gLock);
    gSecondDone.wait(guard, [] { return gSecondStarted; });
  }
}

struct Run {
  Options* options;
  uint8_t* heap;
  JKT_MIDP_Application* app;
  std::vector<const char*> params;
  std::vector<int32_t> lengths;
  int32_t result;
};

int32_t start(Run* run) {
  return OamsVmStartMIDP(run->options->vmId, run->options->heap, run->heap, run->app, handler,
                         static_cast<int32_t>(run->params.size()), run->params.data(), run->lengths.data());
}

void* vmThread(void* arg) {
  auto* run = static_cast<Run*>(arg);
  run->result = start(run);
  return nullptr;
}

void perform(Action action, int32_t vmId, int32_t* resumes) {
  switch (action) {
    case Action::Suspend:
      OamsVmSuspend(vmId);
      break;
    case Action::Resume:
      // Only once the VM thread waits: each suspension begins one wait.
      while (vsVmStart_blockingWaits() <= *resumes) sched_yield();
      ++*resumes;
      OamsVmResume(vmId);
      break;
    case Action::Pause:
      OamsVmPause(vmId);
      break;
    case Action::Stop:
      OamsVmStop(vmId);
      break;
    case Action::Terminate:
      OamsVmTerminate(vmId);
      break;
  }
}

void control(Run* run) {
  int32_t resumes = vsVmStart_blockingWaits();
  bool secondTried = false;
  for (int32_t event = nextEvent(); event != -1; event = nextEvent()) {
    if (run->options->twice && event == kAppStarted && !secondTried) {
      secondTried = true;
      vsTestPort_putLine("second start %d", start(run));
      std::lock_guard<std::mutex> guard(gLock);
      gSecondStarted = true;
      gSecondDone.notify_one();
    }
    for (const Trigger& t : run->options->triggers)
      if (t.event == event) perform(t.action, run->options->vmId, &resumes);
  }
}

// The VM window's screen on the default profile: the menu bar's 26 rows
// above the normal rectangle, the soft-key bar's 20 rows below it.
constexpr VirtualScreenGeometry kScreenGeometry = {2, 480, {0, 26, 240, 294}, {0, 26, 240, 274}, 0};

std::atomic<int32_t> gScreenLocks{0};
std::atomic<int32_t> gScreenUnlocks{0};
// The shots asked for while a drawing pass held the screen, taken when the
// pass lets it go, as the device shows the screen only then.
std::mutex gShotLock;
std::vector<const Step*> gShotsAfterPass;  // guarded by gShotLock
bool writeScreenshot(const char* path);
void takeShot(const Step& step);
int32_t countLock() { return ++gScreenLocks, 0; }
int32_t countUnlock() {
  std::vector<const Step*> due;
  {
    std::lock_guard<std::mutex> guard(gShotLock);
    if (++gScreenUnlocks == gScreenLocks.load()) due.swap(gShotsAfterPass);
  }
  for (const Step* step : due) takeShot(*step);
  return 0;
}

// The screen's set-up before the run, then the fonts and their glyph cache.
bool startScreen() {
  if (kjava_gfx_createVirtualScreen(&kScreenGeometry, countLock, countUnlock) != 1) return false;
  JkFontInitialize();
  return true;
}

// The current rectangle as binary PPM.
bool writeScreenshot(const char* path) {
  JkScreenInfo info;
  kjava_gfx_refreshScreenInfo(&info);
  const JkSurface* screen = kjava_gfx_getVirtualScreenSurface();
  if (info.screen == kJkInvalidHandle || screen->pixels.get() == nullptr) return false;
  const int32_t width = std::min<int32_t>(info.width, screen->width);
  const int32_t height = std::min<int32_t>(info.height, screen->height);
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int32_t y = 0; y < height; ++y) {
    const uint16_t* pixels =
        screen->pixels.get() + static_cast<size_t>(y) * static_cast<size_t>(screen->width);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t argb = kjava_gfx_toARGB(pixels[x]);
      row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(argb >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(argb >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(argb);
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  const bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
}

void takeShot(const Step& step) {
  if (!writeScreenshot(step.file.c_str())) {
    std::fprintf(stderr, "midprun: cannot write %s\n", step.file.c_str());
    gStepFailed = true;
  }
}

// The steps of the marker name, in the order given. A shot waits for the
// end of a drawing pass that holds the screen (another thread's paint cut
// short by a switch): what it drew so far never shows on the device.
void runStepsOf(const std::string& name) {
  for (Step& step : gSteps) {
    if (step.name != name) continue;
    step.came = true;
    if (!step.shot) {
      postStep(step);
      continue;
    }
    {
      std::lock_guard<std::mutex> guard(gShotLock);
      if (gScreenLocks.load() != gScreenUnlocks.load()) {
        gShotsAfterPass.push_back(&step);
        continue;
      }
    }
    takeShot(step);
  }
}

// The console hook: the steps of a marker line.
void runSteps(const std::string& line) {
  if (line.size() < 2 || line[0] != '@') return;
  runStepsOf(line.substr(1));
}

// After the run: false when a step failed, its marker never came or its
// post still waited.
bool stepsDone() {
  bool done = !gStepFailed.load();
  for (const Step* step : gShotsAfterPass) {
    std::fprintf(stderr, "midprun: step %s: the shot waited for a drawing pass to end\n", step->name.c_str());
    done = false;
  }
  for (const Step* step : gWaitingPosts) {
    std::fprintf(stderr, "midprun: step %s: the event still waited at the end\n", step->name.c_str());
    done = false;
  }
  for (const Step& step : gSteps)
    if (!step.came) {
      std::fprintf(stderr, "midprun: step %s never came\n", step.name.c_str());
      done = false;
    }
  return done;
}

// The screen's tear-down after the run, the screenshot first.
bool endScreen(const char* screenshot) {
  const bool ok = screenshot == nullptr || writeScreenshot(screenshot);
  if (!ok) std::fprintf(stderr, "midprun: cannot write %s\n", screenshot);
  std::fprintf(stderr, "screen locks %d unlocks %d\n", gScreenLocks.load(), gScreenUnlocks.load());
  JkFontFinalize();
  kjava_gfx_destroyVirtualScreen();
  return ok;
}

}  // namespace

#if VS_MIDPRUN_SMS
// The VM window of an installed suite's run: a hidden window of the run's
// own, made when the messaging port first asks for it (so only runs that
// use SMS need the device's window server). The ports the run opens in
// Sentrel are held for it, and Sentrel's client check frees them once the
// window is gone (the run ended or was killed). NULL for other runs, or
// when the window cannot be made.
HWND VmWndGetHandle() {
  static std::once_flag once;
  static HWND window = nullptr;
  if (!gSuiteWindow.load()) return nullptr;
  std::call_once(once, [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"midprun";
    if (RegisterClassW(&wc) != 0)
      window = CreateWindowExW(0, u"midprun", u"midprun", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  });
  return window;
}
#endif

// Each confirmation question: its line, the steps of its marker "dialogN"
// (the dialog is painted by then; posts go to its queues), then the N-th
// --answer.
void vsEvent_dialogModeEntered(int32_t entry) {
  vsTestPort_putLine("dialog %d", entry);
  runStepsOf("dialog" + std::to_string(entry));
  if (entry < 1 || static_cast<size_t>(entry) > gAnswers.size()) return;
  const Answer& a = gAnswers[static_cast<size_t>(entry) - 1];
  AmPostCallbackEvent(0, kDialogKind, a.code, a.first, a.second, 0, 0, 0, nullptr);
}

int main(int argc, char** argv) {
  if (!SectionSnapshotCreate()) {
    std::fprintf(stderr, "midprun: cannot take the snapshot of the VM variables\n");
    return kUsageError;
  }
  Options options = parse(argc, argv);
  auto* app = static_cast<JKT_MIDP_Application*>(vsLow_alloc(sizeof(JKT_MIDP_Application)));
  uint8_t* heap = allocHeap(static_cast<size_t>(options.heap));
  if (app == nullptr || heap == nullptr) {
    std::fprintf(stderr, "midprun: out of low memory\n");
    return kUsageError;
  }
  *app = {};
#if VS_MIDPRUN_SUITES
  if (options.suite >= 0) loadSuite(options, app);
#endif
  if (options.jar != nullptr) {
    gJar = readFile(options.jar, &gJarSize);
    app->jarSize = gJarSize;
    if (options.jarReader)
      app->jarRead = vsWord_fromPointer(reinterpret_cast<const void*>(&readJar));
    else
      app->jarAddr = gJar;
  }
  if (options.jad != nullptr) {
    app->jadAddr = readFile(options.jad, &app->jadSize);
    if (app->jadSize == 0) app->jadAddr = nullptr;
  }
  if (options.className != nullptr) {
    int32_t length = static_cast<int32_t>(std::strlen(options.className));
    auto* name = static_cast<char*>(vsLow_alloc(static_cast<size_t>(length) + 1));
    if (name == nullptr) {
      std::fprintf(stderr, "midprun: out of low memory\n");
      return kUsageError;
    }
    std::memcpy(name, options.className, static_cast<size_t>(length) + 1);
    app->className = name;
    app->classNameLen = length;
  }
  if (options.tck) {
    app->tckInfo = testParameters();
    if (!app->tckInfo) {
      std::fprintf(stderr, "midprun: out of low memory\n");
      return kUsageError;
    }
    if (options.tckJar != nullptr) preloadTest(options, app->tckInfo.get());
  }

  startPermissions(options, app);
  gTwice = options.twice;
  Run run{&options, heap, app, {}, {}, 0};
  for (const char* p : options.vmParams) {
    run.params.push_back(p);
    run.lengths.push_back(static_cast<int32_t>(std::strlen(p)));
  }
  if (!VmSyncCreate()) {
    std::fprintf(stderr, "midprun: cannot create the VM sync object\n");
    return kUsageError;
  }
  VmTickBaseInit();
#if VS_MIDPRUN_SUITES
  if (options.suite >= 0) {
    JkRandomAccessFileInitQuota();
    if (options.killAt > 0) vsCeFs_setKillAtMutation(vsCeFs_mutationCount() + options.killAt);
    if (options.forkFirst > 0) {
      gMutationBase = vsCeFs_mutationCount();
      gKillCopies = options.killCopies;
      vsCeFs_setForkedKills(gMutationBase + options.forkFirst, options.forkStep, copyKilledRoot);
    }
  }
#endif
#if VS_LAUNCHER_NET
  vsCeNet_setTimeoutCap(static_cast<DWORD>(options.netTimeout));
#endif
#if VS_MIDPRUN_AUDIO
  {
    const std::string audio = options.audio == nullptr ? "null" : options.audio;
    VsCeMmConfig config;
    config.soundFont = kVsCeMm_defaultSoundFont;
    if (audio == "sdl" || audio == "null") {
      config.backend = audio;
    } else {
      config.backend = "capture";
      config.captureDir = audio;
    }
    vsCeMm_configure(config);
  }
#endif
  if (HttpInitialize() != 1) std::fprintf(stderr, "midprun: the HTTP connections cannot be set up\n");
  if (!startScreen()) {
    std::fprintf(stderr, "midprun: cannot make the virtual screen\n");
    return kUsageError;
  }
  std::fprintf(stderr, "heap 0x%x %d\n", vsWord_fromPointer(heap), options.heap);
  // The control thread acts only on --twice and the triggers: without them
  // the events it would take do nothing, and no thread is started for them.
  std::thread controller;
  if (options.twice || !options.triggers.empty()) controller = std::thread(control, &run);
  std::thread stepPoster;
  if (!gSteps.empty()) {
    stepPoster = std::thread(postWaitingSteps);
    vsTestPort_setConsoleLineHook(runSteps);
  }
  LowThread thread;
  if (!vsLowThread_start(&thread, vmThread, &run, kVmStackBytes)) {
    std::fprintf(stderr, "midprun: cannot start the VM thread\n");
    return kUsageError;
  }
  std::atomic<bool> runEnded{false};
  std::thread poster;
  if (!options.posts.empty()) poster = std::thread(vsLauncherPost_all, &options.posts, &runEnded);
  vsLowThread_join(&thread, nullptr);
  runEnded = true;
  if (poster.joinable()) poster.join();
  // With --twice the application starts once more after its run has ended:
  // that start must succeed, on what the first run left behind.
  if (options.twice) {
    Run second = run;
    if (!vsLowThread_start(&thread, vmThread, &second, kVmStackBytes)) {
      std::fprintf(stderr, "midprun: cannot start the VM thread\n");
      return kUsageError;
    }
    vsLowThread_join(&thread, nullptr);
    vsTestPort_putLine("second run %d", second.result);
  }
  vsTestPort_setConsoleLineHook(nullptr);
  endStepPoster(&stepPoster);
#if VS_MIDPRUN_SMS
  WapSms_finish();
#endif
  const bool steps = stepsDone();
  endPermissions();
#if VS_MIDPRUN_AUDIO
  vsCeMm_shutdown();
#endif
  HttpFinalize();
  cJWinSock::release(true);
  cJConnManager::closeConnection(true);
#if VS_MIDPRUN_SUITES
  if (options.suite >= 0) {
    JkRandomAccessFileClearQuota();
    ojfs_close(gSuiteJar);
    ojms_fini();
  }
#endif
  if (controller.joinable()) {
    handOver(-1);
    controller.join();
  }
  VmSyncDelete();
  SectionSnapshotDelete();
  const bool shot = endScreen(options.screenshot);
#if VS_MIDPRUN_SUITES
  if (options.forkFirst > 0) {
    vsCeFs_setForkedKills(0, 1, nullptr);
    std::printf("mutations %lld\n", static_cast<long long>(vsCeFs_mutationCount() - gMutationBase));
  }
#endif
  std::printf("result %d\n", run.result);
  return shot && steps ? 0 : kUsageError;
}
