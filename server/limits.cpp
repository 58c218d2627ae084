/*
 * A token bucket per address. take refills the bucket for the time since its last use, up to
 * burst_, and spends one request when a whole one is left. Once the map reaches Tidy entries,
 * every full bucket is dropped.
 */
#include "server/limits.h"

#include <algorithm>

namespace board {

namespace {

// Buckets kept before the full ones are forgotten.
constexpr size_t Tidy = 10000;

}  // namespace

double Allowance::refilled(const Bucket& bucket, Clock::time_point now) const {
  // Requests earned since the last use: with every_ of 2 s, 5 s later gives 2.5.
  const double gained = std::chrono::duration<double>(now - bucket.at) /
                        std::chrono::duration<double>(every_);
  return std::min(burst_, bucket.left + gained);
}

void Allowance::forgetFull(Clock::time_point now) {
  std::erase_if(buckets_, [&](const auto& entry) { return refilled(entry.second, now) >= burst_; });
}

bool Allowance::take(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (buckets_.size() >= Tidy) forgetFull(now);
  // An address not yet in the map starts with a full bucket.
  auto [at, added] = buckets_.try_emplace(address, Bucket{burst_, now});
  Bucket& bucket = at->second;
  bucket.left = refilled(bucket, now);
  bucket.at = now;
  if (bucket.left < 1.0) return false;
  bucket.left -= 1.0;
  return true;
}

}  // namespace board
