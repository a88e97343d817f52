// The messages of Vostel_AMS that wait for another message to be handled
// first (a MIDlet to start once the VM program has announced itself).
//
// Records are kept in the order they were added. After the main window has
// handled a message, Replay posts and removes, in order, every record that
// waited for it; a record added while the replay posts (by the poster, or
// for a trigger equal to the message just handled) waits for the next time
// that message is handled.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "ce/user/window.h"

struct DeferredMessage {
  UINT trigger;  // the message whose handling releases it
  HWND target;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class DeferredMessageList {
 public:
  using Poster = std::function<void(HWND target, UINT message, WPARAM wParam, LPARAM lParam)>;

  // Adds `record` at the end; the new count.
  size_t Add(const DeferredMessage& record);
  // Adds `record` at the end in place of every record of the same trigger,
  // target and message (the latest request wins); the new count.
  size_t Replace(const DeferredMessage& record);
  // Posts the records waiting for `handled` (see above).
  void Replay(UINT handled, const Poster& post);
  size_t size() const { return records_.size(); }

 private:
  std::vector<DeferredMessage> records_;
};
