/*
 * Keeps the host's input and pacing bookkeeping free of SDL: it reports key let-gos from
 * snapshots, latches left-button presses, offsets the cursor by the window frame, measures the
 * pacer's remaining wait and parses a seed from text.
 */
#include "platform/host_input.h"

#include <charconv>
#include <cstring>

namespace platform::host {

// Gives 1 only on the first call that finds the key up after a call saw it held; keys outside the
// snapshot give 0.
int32_t ReleaseTracker::released(const KeySnapshot& snapshot, int32_t key) {
  if (key < 0 || key >= int32_t(snapshot.size())) return 0;
  if (snapshot[size_t(key)] != 0) {
    seenDown_[size_t(key)] = true;
    return 0;
  }
  if (!seenDown_[size_t(key)]) return 0;
  seenDown_[size_t(key)] = false;
  return 1;
}

int16_t ButtonLatch::query(bool downNow) {
  // A press made where no event reached us (over another window) still
  // shows as up-then-down between two queries.
  const bool pressed = pressed_ || (downNow && !downBefore_);
  // The latch is spent by every query, so one press reads as pressed once.
  pressed_ = false;
  downBefore_ = downNow;
  return static_cast<int16_t>((downNow ? 0x8000 : 0) | (pressed ? 1 : 0));
}

Point cursorFromOuterCorner(Point global, Point client, int32_t borderLeft,
                            int32_t borderTop) {
  // Global (500, 300), client (110, 140) and borders 10 left, 30 top give (400, 190).
  return {global.x - (client.x - borderLeft), global.y - (client.y - borderTop)};
}

bool FramePacer::setCap(int32_t fps, uint64_t frequency) {
  if (fps <= 0 || frequency == 0) return false;
  fps_ = fps;
  frequency_ = frequency;
  return true;
}

uint64_t FramePacer::remainingMicroseconds(uint64_t elapsed) const {
  // Done once elapsed / frequency > 1 / (fps + 1), kept in whole ticks.
  const uint64_t divisor = uint64_t(fps_ + 1);
  if (elapsed >= frequency_ || elapsed * divisor > frequency_) return 0;
  // At 1,000,000 ticks/s and 60 fps, 10,000 ticks elapsed leaves 16,393 + 1 - 10,000 = 6,394 µs.
  const uint64_t ticksLeft = frequency_ / divisor + 1 - elapsed;
  const uint64_t micro = ticksLeft * 1000000 / frequency_;
  // A wait that rounds to 0 µs would read as done, so it becomes 1.
  return micro == 0 ? 1 : micro;
}

std::optional<uint32_t> seedFromText(const char* text) {
  if (text == nullptr) return std::nullopt;
  const char* end = text + std::strlen(text);
  uint32_t seed = 0;
  const auto [stop, error] = std::from_chars(text, end, seed);
  // Empty text, trailing characters, a sign or a value beyond uint32_t all give no seed.
  if (text == end || error != std::errc{} || stop != end) return std::nullopt;
  return seed;
}

}  // namespace platform::host
