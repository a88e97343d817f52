// Many runs of a test tool in one process (batch_main.h).
#include "tools/batch/batch_main.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kBatchError = 2;

// What a run writes to descriptor fd (1 or 2): it points at a memory file
// meanwhile.
class Captured {
 public:
  // saved_ keeps a duplicate of the descriptor's current target so restore() can point it back.
  // The memory file is close-on-exec. fd is redirected only when both descriptors exist; otherwise
  // it is left alone and ok() is false.
  explicit Captured(int fd) : fd_(fd), saved_(dup(fd)), file_(memfd_create("batch", MFD_CLOEXEC)) {
    if (ok()) dup2(file_, fd_);
  }
  Captured(const Captured&) = delete;
  Captured& operator=(const Captured&) = delete;
  // Restoring before closing means an early return in runLine, for example when err fails after
  // out succeeded, still gives descriptor 1 back its old target.
  ~Captured() {
    restore();
    if (file_ >= 0) close(file_);
    if (saved_ >= 0) close(saved_);
  }
  bool ok() const { return saved_ >= 0 && file_ >= 0; }
  // Points fd back where it was; what was written meanwhile.
  std::string restore() {
    std::string bytes;
    // restored_ turns the destructor's second call into a no-op that returns an empty string.
    if (!ok() || restored_) return bytes;
    restored_ = true;
    dup2(saved_, fd_);
    // After the run the file's size is its end offset, and pread reads from 0 whatever the offset
    // is. A short read drops all the bytes rather than report part of them.
    const off_t size = lseek(file_, 0, SEEK_END);
    bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
    if (pread(file_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) bytes.clear();
    return bytes;
  }

 private:
  int fd_;
  int saved_;
  int file_;
  bool restored_ = false;
};

// One line's run; false when its output cannot be caught.
bool runLine(std::string& line, VsBatchRun run) {
  std::vector<char*> words;
  // Splits the line in place: each tab becomes a terminator and the next word starts after it.
  // "a\t\tb" gives three words, the middle one empty, and an empty line gives one empty word.
  for (char* word = line.data(); word != nullptr;) {
    words.push_back(word);
    word = std::strchr(word, '\t');
    if (word != nullptr) *word++ = '\0';
  }
  // Flushing before the redirection keeps output buffered earlier out of this run's capture. The
  // flushes after the run push the run's buffered output into the memory files before they are
  // read.
  std::fflush(stdout);
  std::fflush(stderr);
  Captured out(1);
  Captured err(2);
  if (!out.ok() || !err.ok()) return false;
  const int status = run(static_cast<int>(words.size()), words.data());
  std::fflush(stdout);
  std::fflush(stderr);
  const std::string outBytes = out.restore();
  const std::string errBytes = err.restore();
  // Both captures go to standard output: first the header, then the run's standard output, then
  // its standard error.
  std::printf("%d %zu %zu\n", status, outBytes.size(), errBytes.size());
  std::fwrite(outBytes.data(), 1, outBytes.size(), stdout);
  std::fwrite(errBytes.data(), 1, errBytes.size(), stdout);
  return true;
}

}  // namespace

int vsBatch_main(const char* path, VsBatchRun run) {
  FILE* list = std::fopen(path, "rb");
  if (list == nullptr) {
    std::fprintf(stderr, "cannot read the batch file %s\n", path);
    return kBatchError;
  }
  std::string line;
  bool caught = true;
  // Reading stops after the first line whose output could not be caught. A final line with no
  // newline still runs, and a trailing newline adds no empty run.
  for (int c = std::fgetc(list); caught && c != EOF; c = std::fgetc(list)) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    caught = runLine(line, run);
    line.clear();
  }
  if (caught && !line.empty()) caught = runLine(line, run);
  std::fclose(list);
  std::fflush(stdout);
  if (!caught) {
    std::fprintf(stderr, "cannot catch a run's output\n");
    return kBatchError;
  }
  return 0;
}
