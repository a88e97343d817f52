// `cedevice init ROOT`: makes a device root usable.
//
// It creates the device's directories (one table) and the host-only .ce/
// directory with the registry, and writes the registry defaults (one
// table) where they are absent. It ends with the registry closed, its
// writes in the database file and no log beside it. A second run changes no file or value that
// exists, except the values given as options, which are written every time.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct CeDeviceInitOptions {
  std::string phone;  // HKLM "Device\Phone" "Number" (--phone), when not empty
  std::string smsc;   // HKLM "Device\Phone" "SmscAddress" (--smsc), when not empty
  // The device's time zone by its standard name (--tz), when not empty;
  // else the host's zone where the device has none (timezone_init.h).
  std::string timeZone = {};
  // Seed the Root certificate store from the host's CA bundle (cedevice
  // init does unless --no-host-roots; test roots never do). A missing
  // bundle seeds nothing.
  bool hostRoots = false;
  std::string hostRootBundle = "/etc/ssl/certs/ca-certificates.crt";
};

// 0 when done; else prints the failure on standard error and returns 1, or
// 2 when the time zone asked for is none of the device's.
int vsCeDevice_init(const std::string& root, const CeDeviceInitOptions& options = {});

// Program links: a symbolic link at each CE path to its program, from the
// links table (programs in the directory of `bin`, rows whose program is not
// there skipped) and from `extra` ({CE path, host file}, as `--link
// CEPATH=FILE` gives them). An existing link or file is kept. 0 when done,
// else prints the failure and returns 1.
int vsCeDevice_link(const std::string& root, const std::string& bin,
                    const std::vector<std::pair<std::string, std::string>>& extra);
