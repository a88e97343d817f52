// The server fixture (see serverfixture.h).
#include "ce/testing/serverfixture.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "ce/ipc/connection.h"

CePeer::CePeer(const std::vector<std::string>& words) {
  std::vector<std::string> argv{vsCeTest_bin("cepeer"), "window"};
  argv.insert(argv.end(), words.begin(), words.end());
  if (!vsCeTest_spawn(argv, &child))
    return;
  std::string text;
  while (vsCeTest_readLine(&child, &text)) {
    if (text.rfind("ready ", 0) == 0) {
      hwnd = reinterpret_cast<HWND__*>(std::strtoul(text.c_str() + 6, nullptr, 16));
      return;
    }
    before.push_back(text);
  }
}

std::string CePeer::line() {
  std::string text;
  return vsCeTest_readLine(&child, &text) ? text : std::string();
}

int CePeer::finish() { return vsCeTest_finish(&child).status; }

CeCommands::~CeCommands() { finish(); }

CeChildResult CeCommands::run(const std::vector<std::string>& args) {
  if (batch_.pid < 0 && !vsCeTest_spawn({vsCeTest_bin("cedevice"), "batch"}, &batch_))
    return CeChildResult{};
  std::string line;
  for (const std::string& a : args)
    line += (line.empty() ? "" : "\t") + a;
  const CeBatchAnswer answer = vsCeTest_askBatch(&batch_, line);
  return CeChildResult{answer.status, answer.out + answer.err};
}

CeChildResult CeCommands::finish() {
  if (batch_.pid < 0)
    return CeChildResult{0, ""};
  return vsCeTest_finish(&batch_);
}

std::string vsCeTest_bin(const std::string& program) { return std::string(VS_BIN_DIR) + "/" + program; }

std::vector<std::string> vsCeTest_deviceLog(const std::string& name) {
  const char* root = getenv("CE_ROOT");
  std::ifstream in(std::string(root != nullptr ? root : "") + "/.ce/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

CeServer::CeServer(const std::vector<std::string>& options, const std::vector<std::string>& wrapper) {
  const std::string root = getenv("CE_ROOT");
  setenv("CE_DEVICE_BIN", vsCeTest_bin("cedevice").c_str(), 1);
  std::vector<std::string> argv(wrapper);
  for (const std::string& word : {vsCeTest_bin("cedevice"), std::string("serve"), root, std::string("--foreground")})
    argv.push_back(word);
  argv.insert(argv.end(), options.begin(), options.end());
  std::string line;
  if (!vsCeTest_spawn(argv, &child_) || !vsCeTest_readLine(&child_, &line) || line != "ready") {
    std::fprintf(stderr, "CeServer: the server did not start (%s)\n", line.c_str());
    abort();
  }
  control_ = vsCeIpc_connectRoot(root);
  if (control_ < 0) {
    std::fprintf(stderr, "CeServer: no control connection\n");
    abort();
  }
}

int CeServer::stop() {
  stopped_ = true;
  vsCeIpc_disconnect();
  Frame stop{FrameKind::Stop, 1, {}};
  if (!vsCeIpc_write(control_, stop))
    kill(child_.pid, SIGKILL);
  Frame frame;
  const char* reason = nullptr;
  while (vsCeIpc_read(control_, &frame, &reason)) {
  }
  close(control_);
  control_ = -1;
  return vsCeTest_finish(&child_).status;
}

int CeServer::awaitExit() {
  stopped_ = true;
  vsCeIpc_disconnect();
  close(control_);
  control_ = -1;
  return vsCeTest_finish(&child_).status;
}

CeServer::~CeServer() {
  if (!stopped_)
    stop();
}
