// The worker thread of an asynchronous request (see async.h).
#include "ce/inet/async.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

// Shared between the worker object and its thread; the lock guards jobs, finishing and thread, and
// changed wakes the thread on both a new job and finish.
struct VsInetWorker::State {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::function<void()>> jobs;
  bool finishing = false;
  std::thread thread;
  std::thread::id id;
};

// The thread holds the state, so it outlives a worker that ends from the
// thread itself.
void VsInetWorker::run(std::shared_ptr<State> state) {
  std::unique_lock<std::mutex> guard(state->lock);
  for (;;) {
    state->changed.wait(guard, [&] { return !state->jobs.empty() || state->finishing; });
    // The thread ends only when finishing is set and the queue is empty, so jobs posted before
    // finish still run.
    if (state->jobs.empty()) return;
    std::function<void()> job = std::move(state->jobs.front());
    state->jobs.pop_front();
    guard.unlock();
    job();
    // Destroying the job before relocking releases what its captures own without the lock held.
    job = nullptr;
    guard.lock();
  }
}

VsInetWorker::VsInetWorker() : state_(std::make_shared<State>()) {
  state_->thread = std::thread(run, state_);
  // The id is kept after finish moves the thread out, so onWorker still works while the last job
  // runs.
  state_->id = state_->thread.get_id();
}

VsInetWorker::~VsInetWorker() { finish(); }

bool VsInetWorker::post(std::function<void()> job) {
  std::lock_guard<std::mutex> guard(state_->lock);
  if (state_->finishing) return false;
  state_->jobs.push_back(std::move(job));
  state_->changed.notify_all();
  return true;
}

bool VsInetWorker::onWorker() const { return std::this_thread::get_id() == state_->id; }

void VsInetWorker::finish() {
  std::thread thread;
  {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->finishing = true;
    state_->changed.notify_all();
    // Moving the thread out under the lock means a second finish, including the destructor's,
    // finds nothing joinable and returns.
    thread = std::move(state_->thread);
  }
  if (!thread.joinable()) return;
  // A thread cannot join itself, so a finish from a job detaches and the thread ends after that
  // job.
  if (onWorker())
    thread.detach();
  else
    thread.join();
}
