// Arbitrary bytes as a message file: every reader runs over them; none reads
// past the file, and what a reader accepts is whole (addresses terminated).
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ce/base/lasterror.h"
#include "sentrel/common/msgfile.h"
#include "tests/support/fuzz_main.h"

namespace {

std::string gRoot;

void removeRoot() { std::filesystem::remove_all(gRoot); }

// One device root for the whole run, made at the first input and removed at
// exit; kept in memory (/dev/shm) where the host has it, as every input
// rewrites the file.
const std::string& hostFile() {
  static const std::string path = [] {
    char root[] = "/dev/shm/msgfile_fuzzXXXXXX";
    char fallback[] = "/tmp/msgfile_fuzzXXXXXX";
    const char* made = mkdtemp(access("/dev/shm", W_OK) == 0 ? root : fallback);
    if (made == nullptr) __builtin_trap();
    gRoot = made;
    std::atexit(removeRoot);
    setenv("CE_ROOT", gRoot.c_str(), 1);
    const std::string temp = gRoot + "/Temp";
    mkdir(temp.c_str(), 0700);
    return temp + "/00001";
  }();
  return path;
}

// Opens the input's file as a reader does (exclusively). The host releases
// the lock of the previous reader's handle when the last reference to its
// open file goes, which another task holding a passing reference (a reader
// of this process's /proc entries, say) can delay past the close: under
// load such an open fails now and then with a sharing violation although
// no handle of the file is open. It is tried again, a bounded number of
// times; a handle that stays open still fails the run.
bool openInput(SentrelMessageFile& file) {
  for (int attempt = 0; attempt < 10000; ++attempt) {
    if (file.open(1, false) == 1) return true;
    if (GetLastError() != ERROR_SHARING_VIOLATION) return false;
    sched_yield();
  }
  return false;
}

// Runs one reader over the input's file.
template <typename Read>
void over(Read read) {
  SentrelMessageFile file;
  if (!openInput(file)) __builtin_trap();
  read(file);
  file.close();
}

void body(const uint8_t* data, size_t size) {
  // Plain system calls: a stdio stream's buffer would be a fresh heap block
  // for every input.
  const int out = ::open(hostFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0 || (size > 0 && write(out, data, size) != static_cast<ssize_t>(size))) __builtin_trap();
  close(out);
  over([size](SentrelMessageFile& file) {
    WapMsg msg;
    if (msg.readFromFile(file) &&
        (msg.sourceAddress[63] != 0 || msg.destinationAddress[63] != 0 || msg.payload.size() + 288 > size))
      __builtin_trap();
  });
  over([](SentrelMessageFile& file) {
    PushRegistrationBody body;
    readPushRegistration(file, body);
  });
  over([](SentrelMessageFile& file) {
    AlarmBody body;
    readAlarm(file, body);
  });
  over([](SentrelMessageFile& file) {
    LaunchBody body;
    readLaunch(file, body);
  });
  over([size](SentrelMessageFile& file) {
    std::vector<std::u16string> items;
    if (readStringList(file, items) && items.size() * 6 + 4 > size) __builtin_trap();
  });
}

}  // namespace

VS_FUZZ_TARGET(body)
