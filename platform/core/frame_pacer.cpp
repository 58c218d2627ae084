/*
 * Keeps the cap's rate and clock frequency and works out how much of a frame's wait remains;
 * FramePacer::wait sleeps and spins on that.
 */
#include "platform/core/frame_pacer.h"

namespace platform::host {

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
  // At 60 fps on a 1 MHz clock the wait ends from tick 16394 on; at 0 elapsed, 16394 µs remain.
  const uint64_t ticksLeft = frequency_ / divisor + 1 - elapsed;
  const uint64_t micro = ticksLeft * 1000000 / frequency_;
  return micro == 0 ? 1 : micro;
}

}  // namespace platform::host
