// The log of the stand-in programs of the manager-VM protocol (fakeams,
// fakevm): one line "NAME WPARAM LPARAM" per message, each line one
// O_APPEND write, so two programs may share a file. NAME is the protocol
// table's name of the id (or its number); a value equal to the peer
// window prints as the peer's label, others in hexadecimal. The script
// words of both programs: "on MESSAGE ACTION[,ACTION]..." triggers that fire
// in order.
#pragma once

#include <string>
#include <vector>

#include "ce/user/window.h"

class ProtocolLog {
 public:
  // Appends to `path`; false when it cannot be opened.
  bool Open(const std::string& path);
  // The peer whose handle prints as `label`.
  void SetPeer(HWND peer, const char* label);
  void Message(UINT message, WPARAM wParam, LPARAM lParam);
  // A line of its own (a line end is added).
  void Line(const std::string& text);

 private:
  std::string Value(uintptr_t value) const;
  int fd_ = -1;
  HWND peer_ = nullptr;
  std::string label_;
};

// One "on" trigger: the message it waits for and the actions it runs.
struct ProtocolTrigger {
  UINT message;
  std::vector<std::string> actions;
};

// The protocol's id of a name (or a number written in C syntax).
UINT ProtocolMessageId(const std::string& name);
// The parts of `text` between the `at` characters.
std::vector<std::string> ProtocolSplit(const std::string& text, char at);
