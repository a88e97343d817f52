// cedevice: the host's tool for a device root.
//
//   cedevice init ROOT [--link CEPATH=FILE]... [--phone NUMBER] [--smsc HOST:PORT] [--tz NAME]
//                      [--no-host-roots]
//   cedevice reg ROOT get|set|del|export ...
//   cedevice serve ROOT [--foreground] [--display none|sdl]
//   cedevice run|windows|wait|post|log|state|stop|key|pointer|screenshot ROOT ...   (control.h)
//   cedevice cert ROOT add root|my FILE
//
// Exit status: 0 done, 1 failed, 2 usage.
#include <arpa/inet.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ce/device/certcmd.h"
#include "ce/device/control.h"
#include "ce/device/init.h"
#include "ce/device/regcmd.h"
#include "ce/device/server.h"
#include "ce/wap/wire.h"

namespace {

std::string lSelf(const char* argv0) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(argv0);
}

// "A.B.C.D:PORT" with a port of 1-65535.
bool lIsCentreAddress(const std::string& text) {
  const size_t colon = text.rfind(':');
  in_addr address{};
  if (colon == std::string::npos || inet_pton(AF_INET, text.substr(0, colon).c_str(), &address) != 1)
    return false;
  const std::string port = text.substr(colon + 1);
  return !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos &&
         std::stoul(port) >= 1 && std::stoul(port) <= 65535;
}

// serve ROOT [--foreground] [--display none|sdl], options in any order.
int lServe(const std::vector<std::string>& args) {
  bool foreground = false, display = false, sdl = false;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--foreground" && !foreground) {
      foreground = true;
    } else if (args[i] == "--display" && !display && i + 1 < args.size() &&
               (args[i + 1] == "none" || args[i + 1] == "sdl")) {
      display = true;
      sdl = args[++i] == "sdl";
    } else {
      return 2;
    }
  }
  return vsCeDevice_serve(args[1], foreground, sdl);
}

int lInit(const std::vector<std::string>& args, const char* argv0) {
  std::vector<std::pair<std::string, std::string>> links;
  CeDeviceInitOptions options;
  options.hostRoots = true;
  for (size_t i = 2; i < args.size(); i += 2) {
    if (args[i] == "--no-host-roots") {
      options.hostRoots = false;
      --i;
      continue;
    }
    if (i + 1 >= args.size())
      return 2;
    const std::string& value = args[i + 1];
    const size_t eq = value.find('=');
    if (args[i] == "--link" && eq != std::string::npos && eq != 0)
      links.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    else if (args[i] == "--phone" && ce::wap::isWirePhoneNumber(std::u16string(value.begin(), value.end())))
      options.phone = value;
    else if (args[i] == "--smsc" && lIsCentreAddress(value))
      options.smsc = value;
    else if (args[i] == "--tz" && !value.empty())
      options.timeZone = value;
    else
      return 2;
  }
  const int status = vsCeDevice_init(args[1], options);
  return status != 0 ? status : vsCeDevice_link(args[1], lSelf(argv0), links);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  int status = -1;
  if (args.size() >= 2 && args[0] == "init")
    status = lInit(args, argv[0]);
  else if (args.size() >= 3 && args[0] == "reg")
    return vsCeDevice_reg(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  else if (args.size() >= 2 && args[0] == "cert")
    return vsCeDevice_cert(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  else if (args.size() >= 2 && args[0] == "serve")
    status = lServe(args);
  else if (!args.empty())
    status = vsCeDevice_control(args);
  if (status >= 0 && status != 2)
    return status;
  std::fprintf(stderr,
               "usage: cedevice init ROOT [--link CEPATH=FILE]... [--phone NUMBER] [--smsc HOST:PORT] [--tz NAME]\n"
               "                     [--no-host-roots]\n"
               "       cedevice reg ROOT get KEY NAME\n"
               "       cedevice reg ROOT set KEY NAME sz|dword VALUE\n"
               "       cedevice reg ROOT del KEY [NAME]\n"
               "       cedevice reg ROOT export [KEY]\n"
               "       cedevice cert ROOT add root|my FILE\n"
               "       cedevice serve ROOT [--foreground] [--display none|sdl]\n"
               "       cedevice run ROOT MODULE [CMDLINE]\n"
               "       cedevice windows ROOT\n"
               "       cedevice wait ROOT [--class C] [--title T] [--gone] [--foreground] [--timeout MS]\n"
               "                     [--pixel X,Y=RRGGBB]... [--screen NAME.png] [--still MS]\n"
               "       cedevice post ROOT (HWND | --class C) MSG WPARAM LPARAM\n"
               "       cedevice log ROOT [--debug]\n"
               "       cedevice state ROOT\n"
               "       cedevice stop ROOT\n"
               "       cedevice key ROOT SPEC...\n"
               "       cedevice pointer ROOT X Y [tap|down|up|move]\n"
               "       cedevice screenshot ROOT OUT.png [--presented]\n");
  return 2;
}
