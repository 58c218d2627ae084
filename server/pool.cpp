#include "server/sql.h"

namespace board {

Pool::Lease Pool::lend() {
  std::unique_lock lock(mutex_);
  returned_.wait(lock, [&] { return !idle_.empty() || lent_ < size_; });
  std::unique_ptr<Connection> connection;
  if (!idle_.empty()) {
    connection = std::move(idle_.back());
    idle_.pop_back();
  }
  ++lent_;
  lock.unlock();
  if (!connection) {
    try {
      connection = open_();
    } catch (...) {
      giveBack(nullptr);
      throw;
    }
  }
  return Lease(*this, std::move(connection));
}

void Pool::giveBack(std::unique_ptr<Connection> connection) {
  {
    std::lock_guard lock(mutex_);
    --lent_;
    // A connection that lost its database is dropped: the next lend opens
    // a fresh one, so a restarted database is found again.
    if (connection && connection->healthy()) idle_.push_back(std::move(connection));
  }
  returned_.notify_one();
}

}  // namespace board
