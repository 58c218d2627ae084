/*
 * Counts requests, checks and refusals under one mutex and writes them in Prometheus text. Each
 * counter family is a map keyed by its labels, so text lists the labels in sorted order. Each
 * timing goes into a Histogram whose buckets are cumulative, each counting every observation at or
 * under its bound.
 */
#include "server/metrics.h"

#include <cstdio>

namespace board {

namespace {

std::string number(double value) {
  char text[32];
  // %.9g keeps up to nine significant digits and drops trailing zeros, so 0.0005 prints as
  // "0.0005".
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

void header(std::string& out, const char* name, const char* type, const char* help) {
  out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

}  // namespace

void Histogram::observe(double seconds) {
  // An observation counts in every bucket whose bound it does not exceed: 0.003 s adds to the
  // buckets from 0.005 up.
  for (size_t i = 0; i < Bounds.size(); ++i)
    if (seconds <= Bounds[i]) ++counts_[i];
  ++count_;
  sum_ += seconds;
}

void Histogram::write(std::string& out, const std::string& name, const std::string& labels) const {
  // Given labels go before le inside the braces; with none, sum and count carry no braces at all.
  const std::string comma = labels.empty() ? "" : labels + ",";
  for (size_t i = 0; i < Bounds.size(); ++i)
    out += name + "_bucket{" + comma + "le=\"" + number(Bounds[i]) + "\"} " +
           std::to_string(counts_[i]) + "\n";
  // The +Inf bucket equals count, since every observation is at or under infinity.
  out += name + "_bucket{" + comma + "le=\"+Inf\"} " + std::to_string(count_) + "\n";
  const std::string braces = labels.empty() ? "" : "{" + labels + "}";
  out += name + "_sum" + braces + " " + number(sum_) + "\n";
  out += name + "_count" + braces + " " + std::to_string(count_) + "\n";
}

void Metrics::request(const std::string& route, int status, double seconds) {
  std::lock_guard lock(mutex_);
  ++requests_[{route, status}];
  // A route's histogram is made on its first request.
  requestSeconds_[route].observe(seconds);
}

void Metrics::check(const std::string& verdict, double seconds) {
  std::lock_guard lock(mutex_);
  ++checks_[verdict];
  checkSeconds_.observe(seconds);
}

void Metrics::refusal(const std::string& reason) {
  std::lock_guard lock(mutex_);
  ++refusals_[reason];
}

// Each family's HELP and TYPE lines are written even when the family has no samples yet.
std::string Metrics::text(size_t queueDepth) const {
  std::lock_guard lock(mutex_);
  std::string out;
  header(out, "yuletrain_board_requests_total", "counter",
         "Requests answered, by route and status.");
  for (const auto& [key, count] : requests_)
    out += "yuletrain_board_requests_total{route=\"" + key.first + "\",status=\"" +
           std::to_string(key.second) + "\"} " + std::to_string(count) + "\n";
  header(out, "yuletrain_board_request_seconds", "histogram", "Time to answer, by route.");
  for (const auto& [route, histogram] : requestSeconds_)
    histogram.write(out, "yuletrain_board_request_seconds", "route=\"" + route + "\"");
  header(out, "yuletrain_board_checks_total", "counter", "Replays played, by verdict.");
  for (const auto& [verdict, count] : checks_)
    out += "yuletrain_board_checks_total{verdict=\"" + verdict + "\"} " + std::to_string(count) +
           "\n";
  header(out, "yuletrain_board_check_seconds", "histogram", "Time to play a replay.");
  checkSeconds_.write(out, "yuletrain_board_check_seconds", "");
  header(out, "yuletrain_board_refusals_total", "counter", "Games refused, by reason.");
  for (const auto& [reason, count] : refusals_)
    out += "yuletrain_board_refusals_total{reason=\"" + reason + "\"} " + std::to_string(count) +
           "\n";
  header(out, "yuletrain_board_check_queue_depth", "gauge", "Checks waiting for a checker.");
  out += "yuletrain_board_check_queue_depth " + std::to_string(queueDepth) + "\n";
  return out;
}

}  // namespace board
