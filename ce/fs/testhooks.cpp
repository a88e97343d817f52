// Test hooks of the CE file calls (see testhooks.h).
#include "ce/fs/testhooks.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int64_t> gFreeSpace{-1};
std::atomic<int64_t> gMutations{0};
std::atomic<int64_t> gKillAt{0};
std::atomic<bool> gFlushSkipped{false};
std::atomic<int64_t> gForkFirst{0};
std::atomic<int64_t> gForkStep{1};
std::atomic<VsCeFsForkedKill> gForkedKill{nullptr};

// In a chosen call of the forked kills: the child returns true (it is
// killed in this call), this process waits for it and reports its end.
bool forkKilled(int64_t call) {
  std::fflush(nullptr);  // no buffered output for the child to inherit
  const pid_t child = fork();
  if (child == 0) {
    gForkFirst = 0;
    return true;
  }
  int status = -1;
  if (child > 0) {
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  gForkedKill.load()(call, status);
  return false;
}

}  // namespace

void vsCeFs_setFreeSpaceAnswer(int64_t bytes) { gFreeSpace = bytes < 0 ? -1 : bytes; }

int64_t vsCeFs_freeSpaceAnswer() { return gFreeSpace; }

int64_t vsCeFs_mutationCount() { return gMutations; }

void vsCeFs_setKillAtMutation(int64_t call) { gKillAt = call < 0 ? 0 : call; }

void vsCeFs_setForkedKills(int64_t first, int64_t step, VsCeFsForkedKill killed) {
  gForkStep = step < 1 ? 1 : step;
  gForkedKill = killed;
  gForkFirst = first < 0 || killed == nullptr ? 0 : first;
}

bool vsCeFs_countMutation() {
  const int64_t call = ++gMutations;
  const int64_t first = gForkFirst;
  if (first != 0 && call >= first && (call - first) % gForkStep == 0 && forkKilled(call)) return true;
  return gKillAt != 0 && call == gKillAt;
}

void vsCeFs_killNow() {
  kill(getpid(), SIGKILL);
  // SIGKILL cannot be caught; should it not arrive at once, never return.
  for (;;) pause();
}

void vsCeFs_setFlushSkipped(bool skipped) { gFlushSkipped = skipped; }

bool vsCeFs_flushSkipped() { return gFlushSkipped; }
