// Child processes for tests, started with posix_spawn.
//
// A child gets a pipe as standard input and one pipe for standard output
// and standard error together; it inherits the environment (CE_ROOT). A
// test may read its output line by line while it runs (a "ready" line),
// then close its input and collect the exit status and the rest of the
// output. Nothing waits on a clock: a child that never ends hangs the test,
// which CTest's time-out ends. vsCeTest_askBatch talks to a `cedevice
// batch` child one command at a time.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct CeChild {
  pid_t pid = -1;
  int input = -1;   // the child's standard input
  int output = -1;  // its standard output and error
};

struct CeChildResult {
  int status = -1;  // exit status, or 128 + signal
  std::string output;
};

// Starts argv[0] (a path) with argv; false when it cannot be started.
bool vsCeTest_spawn(const std::vector<std::string>& argv, CeChild* child);
// Reads one line of output without its "\n"; false at the end.
bool vsCeTest_readLine(CeChild* child, std::string* line);
// Closes the child's input, reads its output to the end and waits for it.
CeChildResult vsCeTest_finish(CeChild* child);
// spawn + finish.
CeChildResult vsCeTest_run(const std::vector<std::string>& argv);

// A `cedevice batch` child's answer to one command: its status and what it
// wrote to each stream; status -1 when the batch gave no answer.
struct CeBatchAnswer {
  int status = -1;
  std::string out, err;
};
// Sends one command line (words separated by tabs) to a batch started with
// vsCeTest_spawn and reads its answer, before the next command is sent.
CeBatchAnswer vsCeTest_askBatch(CeChild* batch, const std::string& line);

// The directory of the running test program (helpers are built beside it).
std::string vsCeTest_selfDirectory();
