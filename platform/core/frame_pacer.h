// The frame cap's wait, on any clock, so that it can be checked on a made-up one.
#pragma once

#include <cstdint>

namespace platform::host {

// Keeps more than 1/(fps + 1) s between the ends of successive waits, on a
// counter of `frequency` ticks per second. Sleeps through most of a wait and
// spins only for the last stretch, so a frame costs little processor time.
class FramePacer {
 public:
  // A sleep wakes some 0.1 ms late anyway (timer slack and wake-up), so a
  // longer stretch is mostly spun for nothing; a frame then lasts a little
  // past its 1/61 s, never less.
  static constexpr uint64_t SpinMicroseconds = 50;

  // Clock needs uint64_t now() and void sleepMicroseconds(uint64_t).
  template <class Clock>
  uint64_t wait(Clock& clock);

  bool setCap(int32_t fps, uint64_t frequency);
  bool capped() const { return fps_ > 0; }
  void clear() { *this = FramePacer{}; }

 private:
  // Time still to wait from `elapsed` ticks on, in microseconds; 0 when done.
  uint64_t remainingMicroseconds(uint64_t elapsed) const;

  int64_t fps_ = 0;
  uint64_t frequency_ = 0;
  uint64_t lastEnd_ = 0;
  bool started_ = false;
};

template <class Clock>
uint64_t FramePacer::wait(Clock& clock) {
  uint64_t now = clock.now();
  if (!capped() || !started_) {
    started_ = capped();
    lastEnd_ = now;
    return now;
  }
  for (;;) {
    const uint64_t left = remainingMicroseconds(now - lastEnd_);
    if (left == 0) break;
    if (left > SpinMicroseconds) clock.sleepMicroseconds(left - SpinMicroseconds);
    now = clock.now();
  }
  lastEnd_ = now;
  return now;
}

}  // namespace platform::host
