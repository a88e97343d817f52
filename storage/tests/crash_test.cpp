// Crash safety of the suite storage. A child process runs a sequence of
// storage operations and is killed (the ce/fs kill hook) in its k-th
// mutating file call; a fresh process then starts the storage, which
// finishes or drops what the kill cut. The files must then equal, byte for
// byte, the state after the operations the child reported as returned, or
// after the one in flight as well (wholly there or wholly absent), with no
// journal or temporary left; one more install must succeed.
//
// The reference states come from an unkilled child of the same sequence,
// which sends a snapshot of the storage directory after every operation.
// Every k of a fixed sequence is tried, and 200 seeded k of a seeded random
// sequence of 60 operations; both are cut into shards (one CTest test each).
// The killed children of a shard are forked from one runner of the
// sequence, each in the call it is killed in (see checkKills), and the
// fresh processes of the recoveries from one small recoverer
// (startRecoverer).
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ce/crypt/wincrypt.h"
#include "ce/fs/testhooks.h"
#include "ce/substrate/low_memory.h"
#include "ce/testing/devroot.h"
#include "ce/testing/testcert.h"
#include "storage/categories.h"
#include "storage/installer.h"
#include "storage/ojmsfile.h"
#include "storage/suitefiles.h"
#include "storage/suiteindex.h"
#include "storage/suitestore.h"
#include "storage/tests/install_fixture.h"
#include "storage/tests/install_seeds.h"
#include "storage/tests/storage_fixture.h"
#include "vm/core/loader/tests/zip_builder.h"

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer every process records the call stack of each block
// it allocates, and each forked child of this program, doing the work of
// its kill afresh, records all of its stacks anew: a new stack writes fresh
// pages of the record, and those page faults were most of a shard's time.
// Four frames name the allocating call and its callers in a report; what
// is detected does not change, and ASAN_OPTIONS in the environment still
// takes precedence (malloc_context_size=30 for whole stacks).
extern "C" const char* __asan_default_options() { return "malloc_context_size=4"; }
#endif

namespace {

constexpr char kVendor[] = "Crash";
// Every shard runs the sequence twice (the reference and the runner of its
// kills) besides one process start: a few large shards, each of a few
// tens of kills, cost less than many small ones.
constexpr int kFixedShards = 4;
constexpr int kRandomShards = 5;
constexpr int kRandomOperations = 60;
constexpr int kRandomKills = 200;
constexpr uint32_t kRandomSeed = 20261211;

enum class Op { Install, Direct, Delete, Records, CatAdd, CatRename, CatDelete, SetCategory };

// One operation; suites are found by name, categories by name.
struct Operation {
  Op op;
  std::string name;
  std::string other;  // a category's new name, or the category of SetCategory
  std::string jad;
  std::string jar;
  int keepData = 0;
};

std::string describe(const Operation& o) {
  static const char* const kNames[] = {"install", "direct",     "delete",     "records",
                                       "cat-add", "cat-rename", "cat-delete", "set-category"};
  std::string text = std::string(kNames[static_cast<int>(o.op)]) + " " + o.name;
  if (!o.other.empty()) text += " " + o.other;
  if (o.op == Op::Install) text += o.keepData != 0 ? " keep" : " replace";
  if (o.jad.find("MIDlet-Jar-RSA-SHA1") != std::string::npos) text += " signed";
  return text;
}

// The test signer's certificate as base64, made once: every signed suite
// carries it.
const std::string& signerLine() {
  static const std::string line = vsInstallSeeds_base64(vsInstallSeeds_signer());
  return line;
}

// JAD and JAR of a suite version; variant changes the JAR's bytes and size
// (over one 4096-byte copy block).
void makeSuite(Operation* o, const std::string& version, int variant, bool sign) {
  const std::string manifest = "Manifest-Version: 1.0\nMIDlet-Name: " + o->name +
                               "\nMIDlet-Vendor: " + kVendor + "\nMIDlet-Version: " + version +
                               "\nMicroEdition-Profile: MIDP-2.0\nMicroEdition-Configuration: CLDC-1.1\n"
                               "MIDlet-1: " +
                               o->name + ", /i.png, M\n";
  const std::vector<uint8_t> jar =
      buildZip({{"META-INF/MANIFEST.MF", std::vector<uint8_t>(manifest.begin(), manifest.end())},
                {"i.png", {1, 2, 3, static_cast<uint8_t>(variant)}},
                {"M.class", std::vector<uint8_t>(5000 + 300 * static_cast<size_t>(variant % 7),
                                                 static_cast<uint8_t>(variant + 1))}});
  o->jar.assign(jar.begin(), jar.end());
  o->jad = "MIDlet-Name: " + o->name + "\nMIDlet-Vendor: " + kVendor + "\nMIDlet-Version: " + version +
           "\nMIDlet-Jar-URL: s.jar\nMIDlet-Jar-Size: " + std::to_string(o->jar.size()) +
           "\nMIDlet-1: " + o->name +
           ", /i.png, M\nMicroEdition-Profile: MIDP-2.0\nMicroEdition-Configuration: CLDC-1.1\n";
  if (sign) {
    o->jad += "MIDlet-Certificate-1-1: " + signerLine() +
              "\nMIDlet-Jar-RSA-SHA1: " + vsInstallSeeds_base64(vsTestCert_sign(0, o->jar)) + "\n";
  }
}

Operation suiteOp(Op op, const std::string& name, const std::string& version, int variant, bool sign = false,
                  int keepData = 0) {
  Operation o{op, name, "", "", "", keepData};
  makeSuite(&o, version, variant, sign);
  return o;
}

Operation namedOp(Op op, const std::string& name, const std::string& other = "") {
  return Operation{op, name, other, "", "", 0};
}

int32_t answerYes(int32_t, int32_t, void*) { return 1; }
int32_t answerJar(int32_t, int32_t, int32_t) { return 1; }

bool install(const Operation& o) {
  MemorySource jad(o.jad);
  MemorySource jar(o.jar);
  OjmsInstallInfo info{};
  ojms_requestJadInstall(jad.get(), "http://h/s.jad", &info, answerYes);
  if (ojms_getLastStatus() != OTA_SUCCESS) return false;
  ojms_requestJarInstall(0, jad.get(), "http://h/s.jad", jar.get(), o.keepData, answerJar);
  return ojms_getLastStatus() == OTA_SUCCESS;
}

// Category changes are committed as the storage's end does: category.dat,
// then the index.
bool saveCategories() { return ojms_saveCategories() == 0 && ojms_syncIndex() == 0; }

bool perform(const Operation& o) {
  const int32_t id = ojms_findSuiteInMemory(o.name.c_str(), kVendor);
  switch (o.op) {
    case Op::Install:
      return install(o);
    case Op::Direct: {
      MemorySource jad(o.jad);
      MemorySource jar(o.jar);
      return ojms_installDirect(jad.get(), jar.get()) >= 0;
    }
    case Op::Delete:
      return id >= 0 && ojms_deleteSuiteFiles(id) == 0;
    case Op::Records: {
      // What a running suite writes: its first record store.
      const std::string data = "records of " + o.name + " " + o.other;
      char uri[kOjfsUriBytes];
      std::snprintf(uri, sizeof uri, "%s", ojms_getSuiteFilePath(id, OJMS_KIND_RS1));
      return id >= 0 && ojms_writeWholeFile(uri, reinterpret_cast<const uint8_t*>(data.data()),
                                            static_cast<int32_t>(data.size())) == 0;
    }
    case Op::CatAdd: {
      int32_t slot = -1;
      return ojms_addCategory(o.name.c_str(), &slot) == 0 && saveCategories();
    }
    case Op::CatRename: {
      const int32_t slot = ojms_findCategory(o.name.c_str());
      return slot >= 0 && ojms_renameCategory(slot, o.other.c_str()) == 0 && saveCategories();
    }
    case Op::CatDelete: {
      const int32_t slot = ojms_findCategory(o.name.c_str());
      return slot >= 0 && ojms_deleteCategory(slot) == 0 && saveCategories();
    }
    case Op::SetCategory: {
      const int32_t slot = ojms_findCategory(o.other.c_str());
      return id >= 0 && slot >= 0 && ojms_setSuiteCategory(id, slot) == 0 && saveCategories();
    }
  }
  return false;
}

// The storage directory: relative path -> bytes (the lock file aside).
using Snapshot = std::map<std::string, std::string>;

// A snapshot as it is sent: for each file in the order of the relative
// names (a Snapshot's order), name length, name, data length, data. One
// directory state has one encoding, so two states are compared as these
// bytes, and decoded only to show how they differ.
using Encoded = std::string;

// Appends to *files the relative names (from path[prefix]) and sizes of
// the regular files under host directory path, the lock file aside.
void listFiles(std::string* path, size_t prefix, std::vector<std::pair<std::string, size_t>>* files) {
  DIR* directory = opendir(path->c_str());
  if (directory == nullptr) return;
  const size_t length = path->size();
  while (const dirent* entry = readdir(directory)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    path->resize(length);
    *path += '/';
    *path += entry->d_name;
    struct stat status;
    if (lstat(path->c_str(), &status) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      listFiles(path, prefix, files);
    } else if (S_ISREG(status.st_mode) && std::strcmp(path->c_str() + prefix, "install.lck") != 0) {
      files->emplace_back(std::string(*path, prefix), static_cast<size_t>(status.st_size));
    }
  }
  closedir(directory);
  path->resize(length);
}

// Appends the files under host directory `directory` to *out, encoded.
// Children send whole directories many times over: the message takes its
// listed size at once and the bytes are read straight into it.
void appendFiles(const std::string& directory, std::string* out) {
  std::string path = directory;
  std::vector<std::pair<std::string, size_t>> files;
  listFiles(&path, directory.size() + 1, &files);
  std::sort(files.begin(), files.end());
  size_t size = out->size();
  for (const auto& [name, bytes] : files) size += 8 + name.size() + bytes;
  out->reserve(size);
  for (const auto& file : files) {
    const std::string& name = file.first;
    path.resize(directory.size());
    path += '/';
    path += name;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0) {
      if (fd >= 0) close(fd);
      continue;
    }
    const uint32_t nameLength = static_cast<uint32_t>(name.size());
    out->append(reinterpret_cast<const char*>(&nameLength), 4);
    out->append(name);
    const size_t lengthAt = out->size();
    out->append(4, '\0');
    size_t at = out->size();
    out->resize(at + static_cast<size_t>(status.st_size));
    for (ssize_t n; at < out->size() && (n = read(fd, &(*out)[at], out->size() - at)) > 0;)
      at += static_cast<size_t>(n);
    out->resize(at);
    close(fd);
    const uint32_t dataLength = static_cast<uint32_t>(out->size() - lengthAt - 4);
    std::memcpy(&(*out)[lengthAt], &dataLength, 4);
  }
}

// Whether the host file at path holds exactly bytes: read in blocks on the
// stack and compared as they come, with no heap block per file (the test
// process compares the whole directory after every kill).
bool holds(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  bool same = fstat(fd, &status) == 0 && static_cast<uint64_t>(status.st_size) == bytes.size();
  char block[4096];
  for (size_t at = 0; same && at < bytes.size();) {
    const ssize_t n = read(fd, block, std::min(sizeof block, bytes.size() - at));
    same = n > 0 && std::memcmp(block, bytes.data() + at, static_cast<size_t>(n)) == 0;
    at += n > 0 ? static_cast<size_t>(n) : 0;
  }
  close(fd);
  return same;
}

// Puts the storage directory back to a snapshot: its files with their
// bytes, the directories that hold them, nothing else (the lock file
// neither). A kill and its recovery change a few files: the files that
// still hold their bytes stay, the rest is removed and written again.
void restore(const std::string& directory, const Snapshot& files) {
  namespace fs = std::filesystem;
  std::set<std::string> directories;
  for (const auto& [name, data] : files) {
    for (fs::path up = fs::path(name).parent_path(); !up.empty(); up = up.parent_path())
      directories.insert(up.string());
  }
  fs::create_directories(directory);
  // Whether an entry under the directory (name relative to it) stays.
  auto stays = [&](const fs::directory_entry& entry, const std::string& name) {
    if (entry.is_symlink()) return false;
    if (entry.is_directory()) return directories.count(name) != 0;
    const auto found = files.find(name);
    return entry.is_regular_file() && found != files.end() && holds(entry.path().string(), found->second);
  };
  std::set<std::string> intact;
  std::vector<fs::path> stale;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
    const std::string name = entry.path().string().substr(directory.size() + 1);
    if (stays(entry, name)) {
      intact.insert(name);
    } else {
      stale.push_back(entry.path());
    }
  }
  std::error_code ignored;  // a stale directory's entries go with it
  for (const fs::path& path : stale) fs::remove_all(path, ignored);
  for (const auto& [name, data] : files) {
    if (intact.count(name) != 0) continue;
    fs::create_directories(fs::path(directory + "/" + name).parent_path());
    writeHost(directory + "/" + name, data);
  }
}

// The first differences between two snapshots, for a failure message.
std::string differences(const Snapshot& expected, const Snapshot& actual) {
  std::string text;
  int shown = 0;
  for (const auto& [name, data] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) {
      text += " missing " + name + ";";
    } else if (found->second != data) {
      size_t at = 0;
      while (at < data.size() && at < found->second.size() && data[at] == found->second[at]) ++at;
      text += " " + name + " differs at byte " + std::to_string(at) + " (sizes " +
              std::to_string(data.size()) + ", " + std::to_string(found->second.size()) + ");";
    } else {
      continue;
    }
    if (++shown == 4) return text + " ...";
  }
  for (const auto& [name, data] : actual) {
    if (expected.count(name) == 0) text += " extra " + name + ";";
  }
  return text;
}

// Messages from the child on a pipe: a type, a length and the payload;
// kStatus is the recoverer's, a recovery's wait status after its snapshot.
enum Message : uint32_t { kReturned = 1, kSnapshot = 2, kFailed = 3, kStatus = 4 };

void sendFrame(int fd, const std::string& frame) {
  for (size_t at = 0; at < frame.size();) {
    const ssize_t n = write(fd, frame.data() + at, frame.size() - at);
    if (n <= 0) _exit(5);
    at += static_cast<size_t>(n);
  }
}

void send(int fd, uint32_t type, const std::string& payload) {
  std::string frame(8, '\0');
  const uint32_t length = static_cast<uint32_t>(payload.size());
  std::memcpy(&frame[0], &type, 4);
  std::memcpy(&frame[4], &length, 4);
  sendFrame(fd, frame + payload);
}

// Sends the files of the storage directory, the lock file aside, in one
// message built in a buffer that the process keeps for its next snapshot.
void sendSnapshot(int fd, const std::string& directory) {
  static std::string frame;
  frame.assign(8, '\0');
  appendFiles(directory, &frame);
  const uint32_t type = kSnapshot;
  const uint32_t length = static_cast<uint32_t>(frame.size() - 8);
  std::memcpy(&frame[0], &type, 4);
  std::memcpy(&frame[4], &length, 4);
  sendFrame(fd, frame);
}

// The files of an encoded snapshot into *files: false when it is cut
// short (a child that died while it sent it).
bool decode(const Encoded& bytes, Snapshot* files) {
  files->clear();
  size_t at = 0;
  auto next = [&](std::string* part) {
    uint32_t length = 0;
    if (bytes.size() - at < 4) return false;
    std::memcpy(&length, bytes.data() + at, 4);
    at += 4;
    if (bytes.size() - at < length) return false;
    part->assign(bytes, at, length);
    at += length;
    return true;
  };
  std::string name;
  while (at < bytes.size()) {
    if (!next(&name) || !next(&(*files)[name])) return false;
  }
  return true;
}

// Reads size bytes from a pipe that stays open: false at its end.
bool readExact(int fd, void* out, size_t size) {
  for (size_t at = 0; at < size;) {
    const ssize_t n = read(fd, static_cast<char*>(out) + at, size - at);
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

// Reads a length and that many bytes.
bool readFrame(int fd, std::string* bytes) {
  uint32_t length = 0;
  if (!readExact(fd, &length, sizeof length)) return false;
  bytes->resize(length);
  return readExact(fd, bytes->data(), length);
}

// Reads one message (see send) into *type and *payload, whose block is
// kept from message to message: false at the pipe's end.
bool readMessage(int fd, uint32_t* type, std::string* payload) {
  return readExact(fd, type, sizeof *type) && readFrame(fd, payload);
}

struct WriterRun {
  int returned = 0;             // operations reported as returned
  bool killed = false;          // ended by SIGKILL
  std::string failure;          // an operation that failed, or a bad end
  int64_t mutations = 0;        // mutating calls of the whole run
  std::vector<Encoded> states;  // with snapshots: after start, after each operation
};

// The runner of a shard's kills (CrashTest::runKills), for the kill hook's
// plain function: its pipes, its count before its first call, the
// operations returned so far, the kills (sorted) and the next one's index.
struct Runner {
  int go = -1;
  int results = -1;
  int64_t start = 0;
  int64_t returned = 0;
  const std::vector<int64_t>* kills = nullptr;
  size_t next = 0;
};
Runner gRunner;

template <typename Body>
int runChild(Body body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = -1;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return status;
}

class CrashTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string signer = vsInstallSeeds_signer();
    ASSERT_EQ(vsCertStore_add("MY", reinterpret_cast<const BYTE*>(signer.data()),
                              static_cast<DWORD>(signer.size())),
              0u);
    // A kill ends the process, not the machine: what it wrote stays in the
    // page cache for the fresh process, flushed to the disk or not. The
    // flush calls still count (and die) as mutating calls.
    vsCeFs_setFlushSkipped(true);
    directory_ = root_.host("Storage/Vostel/java");
    aside_ = root_.host("KilledWriter");
    std::filesystem::create_directories(directory_);
    // The storage as a first start leaves it: every run starts from here.
    ASSERT_EQ(runChild([] { return ojms_init() == 0 ? 0 : 1; }), 0);
    // The low memory arena that install sources take, mapped here once:
    // the children share it instead of each mapping a fresh one (and, in
    // the sanitizer tree, poisoning all of it).
    vsLow_free(vsLow_alloc(1));
    startRecoverer();
  }

  // The recoverer: a child forked while this process is still small, which
  // forks the fresh process of each recovery when asked (a byte on
  // recoverRequests_). The recovery sends its snapshot on recoverResults_
  // itself, and the recoverer, which only waits meanwhile, then its wait
  // status (kStatus): the recoverer writes no page while a recovery shares
  // them, and copies nothing. This process forks nothing per kill, so its
  // pages, the reference states among them, are not made copy-on-write
  // again by every recovery.
  void startRecoverer() {
    int requests[2];
    int results[2];
    ASSERT_EQ(pipe(requests), 0);
    ASSERT_EQ(pipe(results), 0);
    recoverer_ = fork();
    if (recoverer_ == 0) {
      close(requests[1]);
      close(results[0]);
      for (char byte = 0; read(requests[0], &byte, 1) == 1;) {
        // The free heap pages handed back first: the recovery then takes
        // fresh pages for its blocks instead of copying shared ones, which
        // costs a TLB flush each.
        malloc_trim(0);
        const pid_t child = fork();
        if (child == 0) {
          if (ojms_init() != 0) _exit(1);
          sendSnapshot(results[1], directory_);
          _exit(install(extra_) && ojms_findSuiteInMemory("Extra", kVendor) >= 0 ? 0 : 2);
        }
        int32_t status = -1;
        if (child > 0) waitpid(child, &status, 0);
        // A recovery that died of a signal may have left its snapshot cut
        // short on the pipe: no frame can follow it, so the recoverer ends,
        // and the test reads the pipe's end (a recovery without a status).
        if (child > 0 && !WIFEXITED(status)) _exit(5);
        send(results[1], kStatus, std::string(reinterpret_cast<const char*>(&status), sizeof status));
      }
      _exit(0);
    }
    close(requests[0]);
    close(results[1]);
    // A recoverer that has ended fails the requests after it, not the program.
    signal(SIGPIPE, SIG_IGN);
    recoverRequests_ = requests[1];
    recoverResults_ = results[0];
  }

  // The unkilled writer: the whole sequence from the start state, reported
  // on fd with a snapshot after ojms_init and after each operation.
  [[noreturn]] void writeAll(int fd, const std::vector<Operation>& sequence) {
    const int64_t start = vsCeFs_mutationCount();
    if (ojms_init() != 0) {
      send(fd, kFailed, "ojms_init");
      _exit(2);
    }
    sendSnapshot(fd, directory_);
    for (size_t i = 0; i < sequence.size(); ++i) {
      if (!perform(sequence[i])) {
        send(fd, kFailed,
             "operation " + std::to_string(i) + " (" + describe(sequence[i]) + "), last error " +
                 std::to_string(ojms_getLastError()));
        _exit(2);
      }
      const int64_t count = vsCeFs_mutationCount() - start;
      send(fd, kReturned, std::string(reinterpret_cast<const char*>(&count), sizeof count));
      sendSnapshot(fd, directory_);
    }
    _exit(0);
  }

  // What the unkilled writer sends on fd, read message by message as it
  // comes, until the pipe's end.
  static WriterRun receive(int fd) {
    WriterRun run;
    uint32_t type = 0;
    std::string payload;
    while (readMessage(fd, &type, &payload)) {
      if (type == kReturned && payload.size() == sizeof run.mutations) {
        ++run.returned;
        std::memcpy(&run.mutations, payload.data(), sizeof run.mutations);
      } else if (type == kSnapshot) {
        run.states.push_back(payload);
      } else {
        run.failure = type == kFailed ? payload : "a message of type " + std::to_string(type);
      }
    }
    close(fd);
    return run;
  }

  // The unkilled run of a sequence, with its states.
  WriterRun reference(const std::vector<Operation>& sequence) {
    int fds[2];
    if (pipe(fds) != 0) {
      ADD_FAILURE() << "no pipe";
      return {};
    }
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      writeAll(fds[1], sequence);
    }
    close(fds[1]);
    WriterRun run = receive(fds[0]);
    int status = -1;
    waitpid(child, &status, 0);
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) && run.failure.empty())
      run.failure = "writer ended with status " + std::to_string(status);
    EXPECT_EQ(run.failure, "") << "the unkilled run";
    EXPECT_EQ(run.returned, static_cast<int>(sequence.size()));
    EXPECT_EQ(run.states.size(), sequence.size() + 1);
    return run;
  }

  // Runs every kill of the list against the reference run of the sequence.
  //
  // Each killed writer is a run of the whole sequence from the start state,
  // killed in its k-th mutating call. A runner child performs the sequence
  // once with forked kills armed (ce/fs/testhooks.h): in call k it forks
  // the killed writer, which is killed there at once; it is the process a
  // writer started from the start state would be in that call, without
  // doing again what comes before. The runner then reports the kill and
  // waits, in the call, while this process sets the killed writer's
  // directory aside (the runner's open files go with it), lets a fresh
  // process recover a copy of it and puts it back; the runner then makes
  // the call whole and goes on. A kill past the run's last call is checked
  // on the state the run ends with, as a writer that ends unkilled.
  void checkKills(const std::vector<Operation>& sequence, const WriterRun& reference,
                  std::vector<int64_t> kills) {
    std::sort(kills.begin(), kills.end());
    Snapshot start;
    ASSERT_TRUE(decode(reference.states[0], &start)) << "the start state, cut short";
    restore(directory_, start);
    std::filesystem::remove_all(aside_);
    int go[2];
    int results[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(results), 0);
    const pid_t runner = fork();
    if (runner == 0) {
      close(go[1]);
      close(results[0]);
      runKills(sequence, kills, go[0], results[1]);
    }
    close(go[0]);
    close(results[1]);
    RunnerReport got;
    bool ended = false;  // the runner reported its end: the kills left lie past its calls
    for (size_t n = 0; n < kills.size();) {
      const int64_t k = kills[n];
      const std::string label = "kill in mutating call " + std::to_string(k);
      if (!ended) {
        std::string failure;
        if (!readRunner(results[0], &got, &failure)) {
          ADD_FAILURE() << label << ": " << (failure.empty() ? "the runner ended early" : failure)
                        << runnerEnd(runner);
          break;
        }
        ended = got.type == kEnded;
        if (!ended && got.call != k) {
          ADD_FAILURE() << label << ": the runner forked in call " << got.call;
          break;
        }
      }
      const int status = static_cast<int>(got.status);
      WriterRun run;
      run.killed = !ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      run.returned = static_cast<int>(got.returned);
      const bool valid = run.killed || (ended && k > got.call);
      if (!valid) {
        ADD_FAILURE() << label << ": "
                      << (ended ? "the run ended at call " + std::to_string(got.call)
                                : "the writer was not killed, status " + std::to_string(got.status));
        break;
      }
      // The same call may be chosen more than once: each is recovered
      // from the state of the kill.
      setAside();
      for (; n < kills.size() && kills[n] == k; ++n) {
        copyBack();
        checkRecovery(sequence, reference, run, label);
      }
      putBack();
      const char byte = 1;
      if (!ended && write(go[1], &byte, 1) != 1) break;
    }
    close(go[1]);
    close(results[0]);
    const std::string end = runnerEnd(runner);
    EXPECT_EQ(end, "") << "the runner";
  }

  // A runner's report: a forked kill's call (counted from the runner's
  // start), the killed writer's wait status and the operations returned
  // before the call; or its end, with the run's count of calls.
  enum : uint32_t { kKilled = 1, kEnded = 2, kRunnerFailed = 3 };
  struct RunnerReport {
    uint32_t type = 0;
    int64_t call = 0;
    int64_t status = -1;
    int64_t returned = 0;
  };

  // Reads one report: false at the pipe's end or on a failure (its text).
  static bool readRunner(int fd, RunnerReport* report, std::string* failure) {
    std::string bytes;
    if (!readExact(fd, &report->type, sizeof report->type) || !readFrame(fd, &bytes)) return false;
    if (report->type == kRunnerFailed) {
      *failure = bytes;
      return false;
    }
    if (bytes.size() != 3 * sizeof(int64_t)) return false;
    std::memcpy(&report->call, bytes.data(), sizeof(int64_t));
    std::memcpy(&report->status, bytes.data() + 8, sizeof(int64_t));
    std::memcpy(&report->returned, bytes.data() + 16, sizeof(int64_t));
    return true;
  }

  // How the runner ended: "" when well.
  static std::string runnerEnd(pid_t runner) {
    int status = -1;
    waitpid(runner, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : ", status " + std::to_string(status);
  }

  // The killed writer's directory moved aside, where the runner's open
  // files still are, and a copy of it in its place for the recovery.
  void setAside() { std::filesystem::rename(directory_, aside_); }
  void copyBack() {
    std::filesystem::remove_all(directory_);
    std::filesystem::copy(aside_, directory_, std::filesystem::copy_options::recursive);
  }
  // The killed writer's directory back, for the runner to go on.
  void putBack() {
    std::filesystem::remove_all(directory_);
    std::filesystem::rename(aside_, directory_);
  }

  static void report(uint32_t type, int64_t call, int64_t status) {
    std::string frame(reinterpret_cast<const char*>(&type), sizeof type);
    const uint32_t length = 3 * sizeof(int64_t);
    frame.append(reinterpret_cast<const char*>(&length), sizeof length);
    for (const int64_t value : {call, status, gRunner.returned})
      frame.append(reinterpret_cast<const char*>(&value), sizeof value);
    sendFrame(gRunner.results, frame);
  }

  // Arms the forked kill of the next call of the list past `after`.
  static void armNext(int64_t after) {
    const std::vector<int64_t>& kills = *gRunner.kills;
    while (gRunner.next < kills.size() && kills[gRunner.next] <= after) ++gRunner.next;
    if (gRunner.next == kills.size()) {
      vsCeFs_setForkedKills(0, 1, nullptr);
    } else {
      vsCeFs_setForkedKills(gRunner.start + kills[gRunner.next], std::numeric_limits<int64_t>::max(), forked);
    }
  }

  // A forked kill's end, in the runner: reported, then the call is made
  // once this process says so.
  static void forked(int64_t call, int status) {
    const int64_t k = call - gRunner.start;
    report(kKilled, k, status);
    char byte = 0;
    if (read(gRunner.go, &byte, 1) != 1) _exit(5);
    armNext(k);
    if (gRunner.next == gRunner.kills->size()) _exit(0);  // nothing left to see
  }

  [[noreturn]] static void runnerFails(const std::string& what) {
    std::string frame(4, '\0');
    const uint32_t type = kRunnerFailed;
    const uint32_t length = static_cast<uint32_t>(what.size());
    std::memcpy(&frame[0], &type, 4);
    frame.append(reinterpret_cast<const char*>(&length), sizeof length);
    sendFrame(gRunner.results, frame + what);
    _exit(2);
  }

  [[noreturn]] static void runKills(const std::vector<Operation>& sequence, const std::vector<int64_t>& kills,
                                    int go, int results) {
    gRunner = Runner{go, results, vsCeFs_mutationCount(), 0, &kills, 0};
    armNext(0);
    if (kills.empty()) _exit(0);
    if (ojms_init() != 0) runnerFails("ojms_init");
    for (size_t i = 0; i < sequence.size(); ++i) {
      if (!perform(sequence[i]))
        runnerFails("operation " + std::to_string(i) + " (" + describe(sequence[i]) + "), last error " +
                    std::to_string(ojms_getLastError()));
      gRunner.returned = static_cast<int64_t>(i + 1);
    }
    vsCeFs_setForkedKills(0, 1, nullptr);
    report(kEnded, vsCeFs_mutationCount() - gRunner.start, 0);
    // The kills past the last call are checked on this state.
    char byte = 0;
    while (read(go, &byte, 1) == 1) {
    }
    _exit(0);
  }

  // Recovery after a writer run: a fresh process starts the storage, sends
  // what it then finds and installs one more suite.
  void checkRecovery(const std::vector<Operation>& sequence, const WriterRun& reference, const WriterRun& run,
                     const std::string& label) {
    int status = -1;
    const Encoded& after = recoverAndInstall(&status);
    const size_t done = static_cast<size_t>(run.returned);
    const bool before = after == reference.states[done];
    const bool inFlight = done < sequence.size() && after == reference.states[done + 1];
    if (!before && !inFlight) {
      Snapshot found;
      const bool whole = decode(after, &found);
      auto against = [&](size_t state) {
        Snapshot expected;
        decode(reference.states[state], &expected);
        return differences(expected, found);
      };
      std::string message =
          label + ", " + std::to_string(done) + " operations returned; against the state before " +
          (done < sequence.size() ? "'" + describe(sequence[done]) + "'" : "the end") + ":" + against(done);
      if (done < sequence.size()) message += "; against the state after it:" + against(done + 1);
      if (!whole) message += "; the recovery's snapshot was cut short";
      ADD_FAILURE() << message;
      return;
    }
    EXPECT_EQ(status, 0) << label << ": " << (status == 1 << 8 ? "ojms_init" : "the install after it")
                         << " failed";
  }

  // The recovery's snapshot, encoded (empty when it sent none); *status
  // its wait status (-1 when the recoverer is gone). The snapshot's block
  // is kept for the next recovery.
  const Encoded& recoverAndInstall(int* status) {
    *status = -1;
    recovered_.clear();
    const char byte = 1;
    if (write(recoverRequests_, &byte, 1) != 1) return recovered_;
    uint32_t type = 0;
    while (readMessage(recoverResults_, &type, &message_)) {
      if (type == kStatus) {
        if (message_.size() == sizeof(int32_t)) std::memcpy(status, message_.data(), sizeof(int32_t));
        return recovered_;
      }
      if (type == kSnapshot) recovered_.swap(message_);
    }
    return recovered_;
  }

  void TearDown() override {
    if (recoverer_ > 0) {
      close(recoverRequests_);
      close(recoverResults_);
      waitpid(recoverer_, nullptr, 0);
    }
    vsCeFs_setFlushSkipped(false);
  }

  CeDeviceRoot root_;
  std::string directory_;
  std::string aside_;  // a killed writer's directory while its copy is recovered
  pid_t recoverer_ = -1;
  int recoverRequests_ = -1;
  int recoverResults_ = -1;
  std::string message_;  // the last message of the recoverer's pipe, its block kept
  Encoded recovered_;    // the last recovery's snapshot
  const Operation extra_ = suiteOp(Op::Install, "Extra", "1.0", 3);  // the install after a recovery
};

// Install A and B, update A (replace), a signed update of A keeping its
// data, category add, file A in it, rename and delete the category, delete
// B, direct install C.
std::vector<Operation> fixedSequence() {
  return {
      suiteOp(Op::Install, "A", "1.0", 0),
      suiteOp(Op::Install, "B", "1.0", 1),
      namedOp(Op::Records, "A", "1"),
      suiteOp(Op::Install, "A", "1.1", 2, false, 0),
      namedOp(Op::Records, "A", "2"),
      suiteOp(Op::Install, "A", "1.2", 4, true, 1),
      namedOp(Op::CatAdd, "Games"),
      namedOp(Op::SetCategory, "A", "Games"),
      namedOp(Op::CatRename, "Games", "Play"),
      namedOp(Op::CatDelete, "Play"),
      namedOp(Op::Delete, "B"),
      suiteOp(Op::Direct, "C", "1.0", 5),
  };
}

// A random sequence of valid operations over a few suite names and
// categories (a model of what is installed keeps every operation valid).
std::vector<Operation> randomSequence() {
  std::mt19937 random(kRandomSeed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
  std::map<std::string, int> installed;  // name -> version
  std::vector<std::string> categories;
  std::vector<Operation> sequence;
  int variant = 0;
  int categoryNames = 0;
  while (sequence.size() < static_cast<size_t>(kRandomOperations)) {
    const std::string name = "R" + std::to_string(pick(6));
    const bool present = installed.count(name) != 0;
    ++variant;
    switch (pick(9)) {
      case 0:
      case 1:
      case 2:
        if (present) {
          const int version = ++installed[name];
          sequence.push_back(
              suiteOp(Op::Install, name, "1." + std::to_string(version), variant, pick(3) == 0, pick(2)));
        } else {
          installed[name] = 0;
          sequence.push_back(suiteOp(Op::Install, name, "1.0", variant, pick(3) == 0));
        }
        break;
      case 3:
        if (!present) {
          installed[name] = 0;
          sequence.push_back(suiteOp(Op::Direct, name, "1.0", variant));
        }
        break;
      case 4:
        if (present) {
          installed.erase(name);
          sequence.push_back(namedOp(Op::Delete, name));
        }
        break;
      case 5:
        if (present) sequence.push_back(namedOp(Op::Records, name, std::to_string(variant)));
        break;
      case 6:
        if (categories.size() < 5) {
          categories.push_back("K" + std::to_string(categoryNames++));
          sequence.push_back(namedOp(Op::CatAdd, categories.back()));
        }
        break;
      case 7:
        if (!categories.empty()) {
          const size_t c = static_cast<size_t>(pick(static_cast<int>(categories.size())));
          if (pick(2) == 0) {
            sequence.push_back(namedOp(Op::CatDelete, categories[c]));
            categories.erase(categories.begin() + static_cast<long>(c));
          } else {
            const std::string renamed = "K" + std::to_string(categoryNames++);
            sequence.push_back(namedOp(Op::CatRename, categories[c], renamed));
            categories[c] = renamed;
          }
        }
        break;
      default:
        if (present && !categories.empty())
          sequence.push_back(
              namedOp(Op::SetCategory, name,
                      categories[static_cast<size_t>(pick(static_cast<int>(categories.size())))]));
        break;
    }
  }
  return sequence;
}

class FixedSequence : public CrashTest, public testing::WithParamInterface<int> {};
class RandomSequence : public CrashTest, public testing::WithParamInterface<int> {};

TEST_P(FixedSequence, KillAtEveryMutation) {
  const std::vector<Operation> sequence = fixedSequence();
  const WriterRun run = reference(sequence);
  ASSERT_FALSE(HasFailure());
  std::vector<int64_t> kills;
  // One past the last call too: the run then ends unkilled.
  for (int64_t k = 1 + GetParam(); k <= run.mutations + 1; k += kFixedShards) kills.push_back(k);
  checkKills(sequence, run, kills);
}

TEST_P(RandomSequence, KillAtSeededMutations) {
  const std::vector<Operation> sequence = randomSequence();
  const WriterRun run = reference(sequence);
  ASSERT_FALSE(HasFailure());
  std::mt19937_64 random(kRandomSeed);
  std::vector<int64_t> kills;
  for (int i = 0; i < kRandomKills; ++i) {
    const int64_t k = 1 + static_cast<int64_t>(random() % static_cast<uint64_t>(run.mutations));
    if (i % kRandomShards == GetParam()) kills.push_back(k);
  }
  checkKills(sequence, run, kills);
}

INSTANTIATE_TEST_SUITE_P(StorageCrash, FixedSequence, testing::Range(0, kFixedShards));
INSTANTIATE_TEST_SUITE_P(StorageCrash, RandomSequence, testing::Range(0, kRandomShards));

}  // namespace
