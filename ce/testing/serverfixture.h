// A device server for tests, and the test process's side of it.
//
// CeServer starts `cedevice serve ROOT --foreground [OPTIONS...]` on the
// current device root (CE_ROOT), behind a wrapper command when given
// (xvfb-run -a), records its pid, waits for "ready" and holds a control
// connection, so the server stays while the test runs. CE_DEVICE_BIN points
// at the build's cedevice, so programs the test starts find it. stop()
// disconnects the test process cleanly (vsCeIpc_disconnect), asks the
// server to stop through the socket and collects its exit status; the
// destructor stops it when the test did not, and kills it (by its pid only)
// when it cannot be stopped. CeCommands runs a case's cedevice commands in
// one `cedevice batch`.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "ce/testing/childrunner.h"

struct HWND__;

class CeServer {
 public:
  explicit CeServer(const std::vector<std::string>& options = {}, const std::vector<std::string>& wrapper = {});
  ~CeServer();
  CeServer(const CeServer&) = delete;
  CeServer& operator=(const CeServer&) = delete;

  pid_t pid() const { return child_.pid; }
  // The server's exit status.
  int stop();
  // The exit status of a server that ends by itself.
  int awaitExit();

 private:
  CeChild child_;
  int control_ = -1;
  bool stopped_ = false;
};

// A cepeer started with "window WORDS...": `hwnd` once it printed "ready
// 0xHWND", the lines before it in `before`.
struct CePeer {
  CeChild child;
  HWND__* hwnd = nullptr;
  std::vector<std::string> before;

  explicit CePeer(const std::vector<std::string>& words);
  // The next line of its output ("" at its end).
  std::string line();
  // Closes its input and waits for its exit status.
  int finish();
};

// A test's cedevice commands, run by one `cedevice batch` started at the
// first (one process instead of one a command): each answer is the status
// and the output the command's own run gives (its stdout, then its stderr;
// status -1 when the batch gave none). finish() ends the batch and gives its
// exit status, its leak check included, and whatever it wrote beyond its
// answers; the destructor ends a batch left running.
class CeCommands {
 public:
  CeCommands() = default;
  ~CeCommands();
  CeCommands(const CeCommands&) = delete;
  CeCommands& operator=(const CeCommands&) = delete;

  // cedevice ARGS... (no word holding a tab or a newline).
  CeChildResult run(const std::vector<std::string>& args);
  CeChildResult finish();

 private:
  CeChild batch_;
};

// A program of the build's bin directory (cedevice, cepeer).
std::string vsCeTest_bin(const std::string& program);

// The lines of a file of the device root's .ce directory ("device.log").
std::vector<std::string> vsCeTest_deviceLog(const std::string& name);
