// cedevice: the host's tool for a device root.
//
//   cedevice init ROOT [--link CEPATH=FILE]... [--phone NUMBER] [--smsc HOST:PORT] [--tz NAME]
//                      [--no-host-roots]
//   cedevice reg ROOT get|set|del|export ...
//   cedevice serve ROOT [--foreground] [--display none|sdl]
//   cedevice run|windows|wait|post|log|state|stop|key|pointer|screenshot ROOT ...   (control.h)
//   cedevice cert ROOT add root|my FILE
//   cedevice batch
//
// Exit status: 0 done, 1 failed, 2 usage.
//
// batch runs the commands of its input, one a line with its words separated
// by tabs (any sub-command but serve and batch): a script that drives a
// device through many steps starts one process instead of one a step. Each
// command's answer is a line "STATUS OUTLEN ERRLEN", then the OUTLEN bytes
// it wrote to stdout and the ERRLEN bytes it wrote to stderr. The batch ends
// with its input (status 0), or with 1 when it cannot take a command's output.
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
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

// One command of the command line or of a batch; prints the usage on 2
// (not after a fault the command has named).
int lCommand(const std::vector<std::string>& args, const char* argv0) {
  int status = -1;
  if (args.size() >= 2 && args[0] == "init")
    status = lInit(args, argv0);
  else if (args.size() >= 3 && args[0] == "reg")
    return vsCeDevice_reg(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  else if (args.size() >= 2 && args[0] == "cert")
    return vsCeDevice_cert(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  else if (args.size() >= 2 && args[0] == "serve")
    status = lServe(args);
  else if (!args.empty() && args[0] != "batch")
    status = vsCeDevice_control(args);
  if (status == kCeUsageNamed)
    return 2;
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
               "       cedevice screenshot ROOT OUT.png [--presented]\n"
               "       cedevice batch\n");
  return 2;
}

// What a command wrote to one of its streams: a file in memory put in the
// stream's place for the command's run.
class Capture {
 public:
  explicit Capture(int stream) : stream_(stream) {}
  ~Capture() {
    if (saved_ >= 0)
      close(saved_);
    if (file_ >= 0)
      close(file_);
  }
  bool begin() {
    file_ = memfd_create("cedevice-batch", MFD_CLOEXEC);
    saved_ = fcntl(stream_, F_DUPFD_CLOEXEC, 0);  // not for a program a command starts
    return file_ >= 0 && saved_ >= 0 && dup2(file_, stream_) == stream_;
  }
  // Puts the stream back; false when its text cannot be read.
  bool end(std::string* text) {
    const bool back = dup2(saved_, stream_) == stream_;
    const off_t size = lseek(file_, 0, SEEK_END);
    if (!back || size < 0)
      return false;
    text->resize(static_cast<size_t>(size));
    return pread(file_, text->data(), text->size(), 0) == size;
  }

 private:
  int stream_;
  int file_ = -1;
  int saved_ = -1;
};

bool lWriteAll(const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(1, bytes.data() + done, bytes.size() - done);
    if (n <= 0)
      return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int lBatch(const char* argv0) {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::vector<std::string> args;
    for (size_t at = 0; !line.empty();) {
      const size_t tab = line.find('\t', at);
      args.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos)
        break;
      at = tab + 1;
    }
    int status = 2;
    std::string outText, errText;
    if (!args.empty() && args[0] == "serve") {
      errText = "cedevice batch: serve runs on its own\n";  // its server would hold the batch's streams
    } else {
      std::cout.flush();
      std::fflush(nullptr);
      Capture out(1), err(2);
      if (!out.begin() || !err.begin())
        return 1;
      status = lCommand(args, argv0);
      std::cout.flush();
      std::fflush(nullptr);
      if (!out.end(&outText) || !err.end(&errText))
        return 1;
    }
    if (!lWriteAll(std::to_string(status) + " " + std::to_string(outText.size()) + " " +
                   std::to_string(errText.size()) + "\n" + outText + errText))
      return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "batch")
    return lBatch(argv[0]);
  return lCommand(args, argv[0]);
}
