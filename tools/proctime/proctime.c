// proctime: the wall time, CPU time and peak resident set of a command's
// runs, for the benchmark runner (tools/javabench.py).
//
//   proctime [--output FILE] COUNT COMMAND [ARGUMENTS...]
//
// Runs COMMAND COUNT times, one after the other, with this program's
// standard input, output and error, and writes one line per run to FILE
// (standard error without --output):
//
//   WALL CPU MAXRSS STATUS
//
// WALL is the time from just before the process is spawned to just after
// it is reaped (CLOCK_MONOTONIC), CPU its user + system time, both in
// seconds with six decimals; MAXRSS its peak resident set in KiB; STATUS
// its exit status, or 128 + the signal that ended it. Neither a script's
// interpreter nor a second helper process starts inside WALL.
//
// The child is spawned from this small process (posix_spawnp), so the
// peak resident set it reports is its own: a child of a large process (a
// Python script) would carry the parent's high-water mark across exec.
//
// Exit status: 0 when every run exited 0; else the STATUS of the first run
// that did not; 127 when COMMAND cannot be started; 2 for a usage error.
#include <errno.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

static const char kUsage[] = "usage: proctime [--output FILE] COUNT COMMAND [ARGUMENTS...]\n";

static long long nanosNow(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

static long long micros(const struct timeval* t) { return (long long)t->tv_sec * 1000000LL + t->tv_usec; }

int main(int argc, char** argv) {
  int at = 1;
  const char* outputPath = NULL;
  if (at < argc && strcmp(argv[at], "--help") == 0) {
    fputs(kUsage, stdout);
    return 0;
  }
  if (at + 1 < argc && strcmp(argv[at], "--output") == 0) {
    outputPath = argv[at + 1];
    at += 2;
  }
  char* end = NULL;
  errno = 0;
  const long count = at < argc ? strtol(argv[at], &end, 10) : 0;
  if (at + 1 >= argc || errno != 0 || end == argv[at] || *end != '\0' || count < 1 || count > 1000000) {
    fputs(kUsage, stderr);
    return 2;
  }
  char** command = argv + at + 1;
  FILE* output = stderr;
  if (outputPath != NULL) {
    output = fopen(outputPath, "w");
    if (output == NULL) {
      fprintf(stderr, "proctime: cannot write %s: %s\n", outputPath, strerror(errno));
      return 2;
    }
  }

  int result = 0;
  for (long run = 0; run < count; ++run) {
    const long long start = nanosNow();
    pid_t child;
    const int error = posix_spawnp(&child, command[0], NULL, NULL, command, environ);
    if (error != 0) {
      fprintf(stderr, "proctime: cannot start %s: %s\n", command[0], strerror(error));
      result = 127;
      break;
    }
    int status = 0;
    struct rusage usage;
    pid_t reaped;
    do {
      reaped = wait4(child, &status, 0, &usage);
    } while (reaped < 0 && errno == EINTR);
    const long long wall = nanosNow() - start;
    if (reaped < 0) {
      fprintf(stderr, "proctime: cannot wait for %s: %s\n", command[0], strerror(errno));
      result = 127;
      break;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const long long cpu = micros(&usage.ru_utime) + micros(&usage.ru_stime);
    fprintf(output, "%lld.%06lld %lld.%06lld %ld %d\n", wall / 1000000000LL, wall / 1000 % 1000000, cpu / 1000000,
            cpu % 1000000, usage.ru_maxrss, code);
    if (code != 0 && result == 0) result = code;
  }
  if (fflush(output) != 0 || (output != stderr && fclose(output) != 0)) {
    fprintf(stderr, "proctime: cannot write the times\n");
    return 2;
  }
  return result;
}
