// The worker thread of an asynchronous request: it runs the request's
// pending calls one after another, and the status callbacks they report
// run on it (see wininet.h).
//
// A call made from inside a callback is queued behind the one that called
// it. finish ends the thread once the queue is empty: from another thread
// it waits for that; from the worker itself (a close inside a callback) it
// lets the thread end on its own after the running job.
#pragma once

#include <functional>
#include <memory>

class VsInetWorker {
 public:
  VsInetWorker();
  ~VsInetWorker();
  VsInetWorker(const VsInetWorker&) = delete;
  VsInetWorker& operator=(const VsInetWorker&) = delete;

  // False once finish was called.
  bool post(std::function<void()> job);
  bool onWorker() const;
  void finish();

 private:
  struct State;
  static void run(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};
