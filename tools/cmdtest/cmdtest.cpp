// cmdtest: runs the command of one command test (vs_add_command_test in
// cmake/vs.cmake) and checks its exit status and output.
//
//   cmdtest [--exit-code CODE] [--stdout-regex RE]... [--stderr-regex RE]...
//           [--stdout-not-regex RE]... [--stderr-not-regex RE]...
//           [--stdout-file GOLDEN] [--compare-arg ARG]... -- COMMAND [ARG...]
//
// A ";" inside an argument of COMMAND or of the compare command separates
// two arguments, and empty ones are dropped, as CMake expands a list: a
// generator expression that names several files gives one argument each.
// COMMAND runs with this program's standard input, environment and working
// directory; its standard output and error are captured whole, each apart,
// and read as CMake's execute_process reads them: NUL bytes dropped, a
// carriage return before a line feed dropped. Its exit status is written as
// execute_process writes it: the number it exited with, the name of the
// signal that ended it ("Segmentation fault", "SIGPIPE", "Signal 40"), or
// why it could not start ("No such file or directory"). After a block
// "--- command: / --- exit: / --- stdout: / --- stderr:" on standard error
// come the checks:
//   - the exit status equals CODE ("0" without --exit-code), as text;
//   - the patterns of --stdout-regex (--stderr-regex), in CMake's syntax
//     (cmake_regex.h), match in their order: each is searched after the
//     end of the previous one's match, where "^" anchors it;
//   - no --stdout-not-regex (--stderr-not-regex) pattern matches anywhere;
//   - standard output equals the file GOLDEN; with VS_REBASELINE=1 in the
//     environment and the expected exit status, the output is first
//     written to GOLDEN;
//   - standard output equals that of the command made of the --compare-arg
//     arguments (whose standard error passes through).
// Each failed check then writes its message to standard error: one line,
// the first differing line of a golden, or the other command's output.
//
// Exit status: 0 when every check holds, 1 when one fails, 2 for a usage
// error.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cmdtest/cmake_regex.h"

extern char** environ;

namespace {

const char kUsage[] =
    "usage: cmdtest [--exit-code CODE] [--stdout-regex RE]... [--stderr-regex RE]...\n"
    "               [--stdout-not-regex RE]... [--stderr-not-regex RE]...\n"
    "               [--stdout-file GOLDEN] [--compare-arg ARG]... -- COMMAND [ARG...]\n";

struct Options {
  std::string exitCode = "0";
  std::vector<std::string> regex[2];     // [0] stdout, [1] stderr
  std::vector<std::string> notRegex[2];  // likewise
  std::string golden;
  std::vector<std::string> compare;
  std::vector<std::string> command;
};

// The names CMake's execute_process gives the signals that end a process
// by default; any other is "Signal N".
struct SignalName {
  int number;
  const char* text;
};
const SignalName kSignalNames[] = {
    {SIGHUP, "SIGHUP"},
    {SIGINT, "User interrupt"},
    {SIGQUIT, "SIGQUIT"},
    {SIGILL, "Illegal instruction"},
    {SIGTRAP, "SIGTRAP"},
    {SIGABRT, "Subprocess aborted"},
    {SIGBUS, "Bus error"},
    {SIGFPE, "Floating-point exception"},
    {SIGKILL, "Subprocess killed"},
    {SIGUSR1, "SIGUSR1"},
    {SIGSEGV, "Segmentation fault"},
    {SIGUSR2, "SIGUSR2"},
    {SIGPIPE, "SIGPIPE"},
    {SIGALRM, "SIGALRM"},
    {SIGTERM, "Subprocess terminated"},
    {SIGSTKFLT, "SIGSTKFLT"},
    {SIGXCPU, "SIGXCPU"},
    {SIGXFSZ, "SIGXFSZ"},
    {SIGVTALRM, "SIGVTALRM"},
    {SIGPROF, "SIGPROF"},
    {SIGPOLL, "SIGPOLL"},
    {SIGPWR, "SIGPWR"},
    {SIGSYS, "SIGSYS"},
};

std::string statusText(int status) {
  if (WIFEXITED(status)) return std::to_string(WEXITSTATUS(status));
  int number = WTERMSIG(status);
  for (const SignalName& name : kSignalNames) {
    if (name.number == number) return name.text;
  }
  return "Signal " + std::to_string(number);
}

// A command's output as execute_process keeps it.
std::string cmakeText(const std::string& raw) {
  std::string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\0' || (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) continue;
    text += c;
  }
  return text;
}

struct Run {
  std::string status;
  std::string out;
  std::string err;
};

// Runs argv; captures its standard error too when captureErr.
Run run(const std::vector<std::string>& args, bool captureErr) {
  Run result;
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int outPipe[2], errPipe[2] = {-1, -1};
  if (pipe2(outPipe, O_CLOEXEC) != 0 || (captureErr && pipe2(errPipe, O_CLOEXEC) != 0)) {
    result.status = strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  if (captureErr) posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  if (captureErr) close(errPipe[1]);
  // Both pipes are read to their ends, so neither side waits on a full one.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = captureErr ? 2 : 1;
  char buffer[65536];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  result.out = cmakeText(result.out);
  result.err = cmakeText(result.err);
  if (spawned != 0) {
    result.status = strerror(spawned);
    return result;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = statusText(status);
  return result;
}

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) text += (i ? ";" : "") + items[i];
  return text;
}

// Lines split at "\n"; an empty text has none.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

// The first line where two texts differ: its number, the expected line and
// the actual one ("(none)" past the end).
std::string firstDifference(const std::string& expected, const std::string& actual) {
  std::vector<std::string> sides[2] = {linesOf(expected), linesOf(actual)};
  size_t i = 0;
  std::string line[2];
  while (true) {
    for (int s = 0; s < 2; ++s) line[s] = i < sides[s].size() ? sides[s][i] : "(none)";
    if (line[0] != line[1] || (i >= sides[0].size() && i >= sides[1].size())) break;
    ++i;
  }
  return "first difference at line " + std::to_string(i + 1) + "\n--- expected: " + line[0] +
         "\n--- actual: " + line[1];
}

// Where pattern first matches text, or why it cannot be compiled.
struct Search {
  bool compiled;
  std::optional<cmdtest::CmakeRegex::Match> match;
};
Search search(const std::string& pattern, std::string_view text, std::string* failed) {
  std::string error;
  std::optional<cmdtest::CmakeRegex> regex = cmdtest::CmakeRegex::compile(pattern, &error);
  if (!regex) {
    *failed += "pattern does not compile (" + error + "): " + pattern + "\n";
    return {false, std::nullopt};
  }
  std::optional<cmdtest::CmakeRegex::Match> match = regex->find(text, &error);
  if (!error.empty()) {
    *failed += "pattern cannot be matched (" + error + "): " + pattern + "\n";
    return {false, std::nullopt};
  }
  return {true, match};
}

void checkStream(const char* stream, const std::string& text, const std::vector<std::string>& wanted,
                 const std::vector<std::string>& unwanted, std::string* failed) {
  size_t rest = 0;
  for (const std::string& pattern : wanted) {
    Search found = search(pattern, std::string_view(text).substr(rest), failed);
    if (!found.compiled) continue;
    if (found.match) {
      rest += found.match->end;
    } else if (search(pattern, text, failed).match) {
      *failed += std::string(stream) + " matches only before the previous pattern: " + pattern + "\n";
    } else {
      *failed += std::string(stream) + " does not match: " + pattern + "\n";
    }
  }
  for (const std::string& pattern : unwanted) {
    if (search(pattern, text, failed).match) {
      *failed += std::string(stream) + " matches what it must not: " + pattern + "\n";
    }
  }
}

bool readFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The items of a CMake list, without the empty ones.
void appendList(std::string_view list, std::vector<std::string>* items) {
  while (!list.empty()) {
    size_t end = list.find(';');
    if (end != 0) items->emplace_back(list.substr(0, end));
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
}

bool parseOptions(int argc, char** argv, Options* options) {
  int i = 1;
  for (; i < argc && std::string_view(argv[i]) != "--"; i += 2) {
    std::string_view option = argv[i];
    if (i + 1 == argc) return false;
    std::string value = argv[i + 1];
    if (option == "--exit-code") {
      options->exitCode = value;
    } else if (option == "--stdout-regex") {
      options->regex[0].push_back(value);
    } else if (option == "--stderr-regex") {
      options->regex[1].push_back(value);
    } else if (option == "--stdout-not-regex") {
      options->notRegex[0].push_back(value);
    } else if (option == "--stderr-not-regex") {
      options->notRegex[1].push_back(value);
    } else if (option == "--stdout-file") {
      options->golden = value;
    } else if (option == "--compare-arg") {
      appendList(value, &options->compare);
    } else {
      return false;
    }
  }
  for (++i; i < argc; ++i) appendList(argv[i], &options->command);
  return !options->command.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, &options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  Run ran = run(options.command, true);
  std::string block = "--- command: " + joined(options.command) + "\n--- exit: " + ran.status +
                      "\n--- stdout:\n" + ran.out + "\n--- stderr:\n" + ran.err + "\n";
  std::fwrite(block.data(), 1, block.size(), stderr);

  std::string failed;
  if (ran.status != options.exitCode) {
    failed += "exit code " + ran.status + ", expected " + options.exitCode + "\n";
  }
  checkStream("stdout", ran.out, options.regex[0], options.notRegex[0], &failed);
  checkStream("stderr", ran.err, options.regex[1], options.notRegex[1], &failed);
  if (!options.golden.empty()) {
    const char* rebaseline = std::getenv("VS_REBASELINE");
    if (rebaseline != nullptr && std::string_view(rebaseline) == "1" && ran.status == options.exitCode) {
      std::ofstream(options.golden, std::ios::binary | std::ios::trunc) << ran.out;
      std::fprintf(stderr, "--- rewrote %s\n", options.golden.c_str());
    }
    std::string golden;
    if (!readFile(options.golden, &golden)) {
      failed += "cannot read " + options.golden + "\n";
    } else if (ran.out != golden) {
      failed += "stdout differs from " + options.golden + ": " + firstDifference(golden, ran.out) + "\n";
    }
  }
  if (!options.compare.empty()) {
    Run other = run(options.compare, false);
    if (ran.out != other.out) {
      failed += "stdout differs from that of " + joined(options.compare) + " (exit " + other.status + "):\n" +
                other.out + "\n";
    }
  }
  if (failed.empty()) return 0;
  std::fwrite(failed.data(), 1, failed.size(), stderr);
  return 1;
}
