// Per-address allowances: each address has a bucket of requests of a kind
// that refills at a steady rate. Addresses live only here, in memory, and
// only while their bucket is not full again: none is ever stored.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace board {

class Allowance {
 public:
  using Clock = std::chrono::steady_clock;
  // `burst` requests at once, then one every `every`.
  Allowance(double burst, Clock::duration every) : burst_(burst), every_(every) {}
  // Takes one request of the address's allowance; false when it has none left.
  bool take(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double left;
    Clock::time_point at;
  };
  double refilled(const Bucket& bucket, Clock::time_point now) const;
  void forgetFull(Clock::time_point now);

  double burst_;
  Clock::duration every_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::mutex mutex_;
};

}  // namespace board
