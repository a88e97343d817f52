// The test port: the host output functions for tests and launchers.
//
// Defines JkConsolePutChar and TracePrintfA (the trace: standard error) and
// JkDebugPutChar (the console: standard output), so differential tests can
// compare standard output alone. The console's bytes are written a line at a
// time: held back until a line ends, 4096 bytes wait, JkDebugFlush is
// called, the trace is written (so the two keep their order) or the
// process exits. A launcher writes its own standard-output lines with
// vsTestPort_putLine: while a console line is open on standard output
// they wait for its end (or the exit), so no line cuts another. JkPropertyGetString answers the host's
// seven keys: "microedition.locale" "en-US", "microedition.media.version"
// "1.1", "microedition.jtwi.version" "1.0", and "false" for
// "supports.mixing", "supports.audio.capture", "supports.video.capture" and
// "supports.recording", after the pairs a launcher set
// (vsTestPort_setProperty, UTF-8 in, asked first). A unit below 0x100 is written as one byte,
// any other as UTF-8. The trace is held back until a line ends (or 4 KiB
// gather), and written before any console output and at exit. Linked into
// tests and vmrun, never into a product.
//
// Device stand-ins (test_port_device.cpp), each writing one trace line
// naming itself and its arguments: JkDeviceNotifyAppInactive and
// JkSoftkeyResetLabels do nothing more;
// JkDeviceStopVibration and JkDeviceStopBacklightFlash answer 1;
// JkDevicePlayAlertSound answers 1 for the alert types 0 to 4, else 0;
// JkPlatformRequest answers 1 for a null url, 2 for an "http:" or "tel:"
// url (letter case ignored) of 1 to 256 units, else 0, and writes the url
// (its units below 0x80, '?' for the others) in its line.
//
// Record files (test_port_record_file.cpp): a device without record files. Opening
// writes "JkRandomAccessFileOpen(LENGTH, MODE)" and answers -1; the quota
// and the space available are 0, paths -1, reads, writes, seeks and
// truncates -1, the two parameters 1024; enabling writes and the counters
// do nothing. JkRandomAccessFileClose writes its trace line,
// records the handle and answers -1. They are weak definitions, so the
// port's own (port_rms, linked whole) replace them.
//
// Permissions (test_port_permission.cpp): a device without a policy. The
// count is 0, states cannot load (-1) and every query of a permission
// answers -1; beginning a change answers 0, ending one -1. Weak as well:
// the x86-64 permission port (port_permission, linked whole) replaces them.
//
// Options (test_port_option.cpp): JkOptionGetString answers the pairs a
// launcher set with vsTestPort_setOption and nothing else, writing the
// trace line "JkOptionGetString(KEY, UNITS) -> ANSWER-UNITS or -1".
// The network (test_port_net.cpp): a device without a network, each call
// writing one trace line such as "JkSocketClose(H)" or "JkHttpOpen(URL, M)";
// opens answer -1, the other HTTP and security calls -1, the socket calls
// -30000, both getMaxConnections 6. They are weak definitions, so the
// network port's own (port_net, linked whole) replace them. VmStateGet
// answers 1, or what vsTestPort_setVmState set (a launcher sets 2 between
// its SUSPENDED and RESUMED events).
//
// Messaging (test_port_wma.cpp): a device without SMS. JkWmaOpen writes
// "JkWmaOpen(URL)" and answers -4 (id -1); the other SMS calls answer -4
// (close 0). Weak as well: the messaging port (port_wma, whole) replaces
// them.
//
// Push registry (test_port_push.cpp): a device without a push daemon.
// Registration and unregistration answer -100, listing, information and
// alarms -8 (previous time 0). Weak: the push port (port_push, whole)
// replaces them.
//
// The VM window's messages (test_port_window.cpp): VmWndPostMessage
// records each post and answers 0; vsTestPort_takeWindowPosts hands the
// posts over in order and forgets them. VmWndGetHandle answers the window
// a launcher set with vsTestPort_setVmWindow, else NULL.
//
// A test can capture both streams instead of writing them:
//   vsTestPort_startCapture(); ...; TestPortCapture c = vsTestPort_stopCapture();
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port/vm_window.h"

struct TestPortCapture {
  std::string trace;    // what JkConsolePutChar and TracePrintfA wrote
  std::string console;  // what JkDebugPutChar wrote
};

struct TestPortPost {
  uint32_t message;
  uint32_t wParam;
  int32_t lParam;
};

std::vector<TestPortPost> vsTestPort_takeWindowPosts();
void vsTestPort_setVmWindow(HWND window);

void vsTestPort_startCapture();
TestPortCapture vsTestPort_stopCapture();

// Calls hook (null: none) with each line the console ends, without its line
// end, on the writing thread before the write returns and after the line
// was written out (a launcher's steps; captured lines count too).
void vsTestPort_setConsoleLineHook(void (*hook)(const std::string& line));

// Writes a launcher's line (printf FORMAT, cut at 255 bytes, '\n' added)
// on standard output, after the console line open there if any.
void vsTestPort_putLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A system property that JkPropertyGetString answers before the host's
// (launchers, before the VM starts).
void vsTestPort_setProperty(const std::string& key, const std::string& value);

// The handles JkRandomAccessFileClose got since the last call, in order.
std::vector<int32_t> vsTestPort_takeClosedFiles();

// Sets the answer of JkOptionGetString for a key (both UTF-8); clearing
// forgets every pair.
void vsTestPort_setOption(const char* key, const char* value);
// The launchers' "K=V" argument split at its first '=': false when it has
// none.
bool vsTestPort_splitPair(const char* text, std::string* key, std::string* value);
void vsTestPort_clearOptions();

// The answer of VmStateGet (1 at start).
void vsTestPort_setVmState(int32_t state);
