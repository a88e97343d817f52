// Child processes (see childrunner.h).
#include "ce/testing/childrunner.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

// Both pipes are O_CLOEXEC, so the child keeps only the copies the dup2 actions put on descriptors
// 0, 1 and 2; the parent keeps in[1] and out[0] and closes the child's ends after the spawn.
bool vsCeTest_spawn(const std::vector<std::string>& argv, CeChild* child) {
  int in[2], out[2];
  if (argv.empty() || pipe2(in, O_CLOEXEC) != 0)
    return false;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // Standard output and error share one pipe, so their bytes arrive interleaved in the order the
  // child writes them.
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  // The pointers refer to argv's own strings, which outlive the posix_spawn call; the const_cast
  // only fits posix_spawn's signature.
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  // posix_spawn, not posix_spawnp: argv[0] is used as a path and is not looked up in PATH; a
  // nonzero rc means no child was started.
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Without closing the parent's copy of out[1], reads on the output pipe would never reach end of
  // file, even after the child exits.
  close(in[0]);
  close(out[1]);
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    return false;
  }
  *child = CeChild{pid, in[1], out[0]};
  return true;
}

bool vsCeTest_readLine(CeChild* child, std::string* line) {
  line->clear();
  char c;
  // Reading one byte at a time takes nothing past the newline from the pipe, so later reads by
  // vsCeTest_finish or vsCeTest_askBatch start right after this line. A last line without "\n" is
  // still returned as true.
  while (read(child->output, &c, 1) == 1) {
    if (c == '\n')
      return true;
    line->push_back(c);
  }
  return !line->empty();
}

CeChildResult vsCeTest_finish(CeChild* child) {
  CeChildResult result;
  // Input is closed first so a child reading standard input sees end of file. The output is
  // drained before waitpid so a child blocked on a full pipe can finish.
  if (child->input >= 0)
    close(child->input);
  char buffer[4096];
  ssize_t n;
  while ((n = read(child->output, buffer, sizeof buffer)) > 0)
    result.output.append(buffer, static_cast<size_t>(n));
  close(child->output);
  int status = 0;
  while (waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
  }
  // For example, a child killed by SIGKILL (9) reports 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  *child = CeChild{};
  return result;
}

CeChildResult vsCeTest_run(const std::vector<std::string>& argv) {
  CeChild child;
  if (!vsCeTest_spawn(argv, &child))
    return CeChildResult{};
  return vsCeTest_finish(&child);
}

namespace {

// Writes all of `text` to a child's input; false when the child no longer
// reads it. A child that has ended makes the write fail with EPIPE instead
// of ending the test program with SIGPIPE (every later case of the program
// would go unreported): the signal is held back on this thread for the
// write and, when the write raised it, taken before it is let through.
bool lWriteToChild(int fd, const std::string& text) {
  sigset_t pipe, before;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &before);
  bool whole = true;
  for (size_t done = 0; whole && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n < 0 && errno == EINTR)
      continue;
    else
      whole = false;
  }
  // A SIGPIPE that was already blocked before the call is left pending as it was; otherwise one
  // raised by this write would be delivered as soon as the old mask returns.
  if (!whole && !sigismember(&before, SIGPIPE)) {
    // A zero timeout makes sigtimedwait take a pending SIGPIPE or return at once with EAGAIN.
    const timespec now{};
    while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return whole;
}

}  // namespace

CeBatchAnswer vsCeTest_askBatch(CeChild* batch, const std::string& line) {
  CeBatchAnswer answer;
  if (!lWriteToChild(batch->input, line + "\n"))
    return answer;
  std::string head;
  size_t outSize = 0, errSize = 0;
  int status = -1;
  // The answer is a head line "STATUS OUTSIZE ERRSIZE" followed by exactly OUTSIZE + ERRSIZE
  // bytes, standard output first. For example, "0 5 0" then "hello" gives status 0, out "hello"
  // and empty err.
  if (!vsCeTest_readLine(batch, &head) || std::sscanf(head.c_str(), "%d %zu %zu", &status, &outSize, &errSize) != 3)
    return answer;
  std::string body(outSize + errSize, '\0');
  for (size_t done = 0; done < body.size();) {
    const ssize_t n = read(batch->output, body.data() + done, body.size() - done);
    // On a short answer, status stays -1 and unread bytes stay in the pipe, so the stream is out
    // of step for later commands.
    if (n <= 0)
      return answer;
    done += static_cast<size_t>(n);
  }
  answer.status = status;
  answer.out = body.substr(0, outSize);
  answer.err = body.substr(outSize);
  return answer;
}

std::string vsCeTest_selfDirectory() {
  char path[PATH_MAX];
  // readlink adds no terminator, so n alone gives the length; on failure the current directory is
  // returned.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0)
    return ".";
  std::string self(path, static_cast<size_t>(n));
  // For example, "/build/ce/tests/unit" gives "/build/ce/tests".
  return self.substr(0, self.find_last_of('/'));
}
