// The stand-in programs' protocol log (see protocol_log.h).
#include "tests/support/protocol_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "ce/base/codepage.h"
#include "port/host/vm_messages.h"

// Opens for appending, creating the file with mode 0600 when it is missing. On failure fd_ stays
// negative, and Line then writes nothing.
bool ProtocolLog::Open(const std::string& path) {
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  return fd_ >= 0;
}

void ProtocolLog::SetPeer(HWND peer, const char* label) {
  peer_ = peer;
  label_ = label;
}

// A value equal to the peer's handle prints as its label. Any other value prints as hexadecimal
// after a cast to unsigned, so only its low 32 bits show: 4660 prints as 0x1234.
std::string ProtocolLog::Value(uintptr_t value) const {
  if (peer_ != nullptr && value == reinterpret_cast<uintptr_t>(peer_)) return label_;
  char text[24];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

void ProtocolLog::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  VmMessageNameBuffer buffer;
  Line(vsCeCodepage_utf8(VmMessageGetName(message, &buffer)) + " " + Value(wParam) + " " +
       Value(static_cast<uintptr_t>(lParam)));
}

// The whole line, end included, goes out in one write. With the O_APPEND of Open, each line lands
// whole at the file's end. A short or failed write ends the program with status 3.
void ProtocolLog::Line(const std::string& text) {
  const std::string line = text + "\n";
  if (fd_ >= 0 && write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::exit(3);
}

// Scans the protocol table for an entry whose UTF-8 name matches. Otherwise strtoul with base 0
// reads C syntax: "0x400" and "1024" both give 1024, and text that is not a number gives 0.
UINT ProtocolMessageId(const std::string& name) {
  for (const VmMessageEntry& e : kVmMessages)
    if (e.name != nullptr && vsCeCodepage_utf8(e.name) == name) return e.id;
  return static_cast<UINT>(std::strtoul(name.c_str(), nullptr, 0));
}

// Empty parts are kept: "a,,b" gives {"a", "", "b"}, and "" gives one empty string, so callers
// must skip empty words themselves.
std::vector<std::string> ProtocolSplit(const std::string& text, char at) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t end = text.find(at, from);
    out.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) return out;
    from = end + 1;
  }
}
