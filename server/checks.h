// The checks waiting and running: a bounded queue and a few threads that
// each start one checker process at a time and wait for its verdict. No
// check runs on a thread that answers requests, and a full queue says so at
// once rather than growing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/verdict.h"

namespace board {

struct CheckJob {
  std::string replay;
  uint32_t seed = 0;
  std::function<void(const Verdict&)> done;  // called on a check thread
};

class Checks {
 public:
  // `checker` is the checker program; `workers` checks run at once, and at
  // most `waiting` more wait for one of them.
  Checks(std::string checker, size_t workers, size_t waiting);
  ~Checks();
  Checks(const Checks&) = delete;

  // Answers the checks still waiting as not checked, lets those running
  // finish, and takes no more.
  void stop();
  // False, and `job` untouched, when the queue is full or stopped.
  bool submit(CheckJob& job);
  size_t depth() const;
  // Plays one replay in a checker process, on the calling thread.
  Verdict check(const std::string& replay, uint32_t seed) const;

 private:
  void work();

  std::string checker_;
  size_t waiting_;
  std::deque<CheckJob> queue_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace board
