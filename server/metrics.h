// What the board counts, for Prometheus: requests by route and status,
// checks by verdict, refusals by reason, how long each took, and the checks
// waiting. Text exposition format 0.0.4.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace board {

class Histogram {
 public:
  static constexpr std::array<double, 12> Bounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                    0.05,   0.1,   0.25,   0.5,   1.0,  5.0};
  void observe(double seconds);
  void write(std::string& out, const std::string& name, const std::string& labels) const;

 private:
  std::array<uint64_t, Bounds.size()> counts_{};
  uint64_t count_ = 0;
  double sum_ = 0.0;
};

class Metrics {
 public:
  void request(const std::string& route, int status, double seconds);
  void check(const std::string& verdict, double seconds);
  void refusal(const std::string& reason);
  // The exposition, with the queue's depth read now.
  std::string text(size_t queueDepth) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, uint64_t> requests_;
  std::map<std::string, Histogram> requestSeconds_;
  std::map<std::string, uint64_t> checks_;
  Histogram checkSeconds_;
  std::map<std::string, uint64_t> refusals_;
};

}  // namespace board
