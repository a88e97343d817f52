// cebrowser: the device's web browser, started as \Windows\iexplore.exe
// with the URL as its command line.
//
// It prints "browse URL" (the device's debug.log gets it) and, when HKLM
// "Device\Browser" "HostCommand" names a host program, starts that program
// (searched in PATH) with the URL as its only argument and waits for it, so
// the host's browser opens the page. Exit status: 0 shown, 1 the host
// command failed to start or failed, 2 no URL.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "ce/base/codepage.h"
#include "ce/ipc/host_spawn.h"
#include "ce/proc/process.h"
#include "ce/reg/regapi.h"

extern char** environ;

namespace {

// The host command, or empty when none is set.
std::string lHostCommand() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Device\\Browser", 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  WCHAR text[1025] = {};
  DWORD type = 0;
  DWORD size = sizeof text - sizeof(WCHAR);
  const LONG status =
      RegQueryValueExW(key, u"HostCommand", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_SZ ? vsCeCodepage_utf8(text) : "";
}

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  const std::string url = vsCeCodepage_utf8(commandLine);
  if (url.empty()) {
    std::fprintf(stderr, "cebrowser: no URL\n");
    return 2;
  }
  std::printf("browse %s\n", url.c_str());
  std::fflush(stdout);
  const std::string command = lHostCommand();
  if (command.empty()) return 0;
  char* argv[] = {const_cast<char*>(command.c_str()), const_cast<char*>(url.c_str()), nullptr};
  posix_spawnattr_t attributes;
  vsCeSpawn_initUnblocked(&attributes);
  pid_t pid;
  const int error = posix_spawnp(&pid, command.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    std::fprintf(stderr, "cebrowser: cannot start %s\n", command.c_str());
    return 1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
