// The host's bookkeeping for input and pacing, kept free of SDL so that it
// can be checked against made-up snapshots and a made-up clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::host {

// One keyboard snapshot: non-zero for every key held, by DirectInput number.
using KeySnapshot = std::array<uint8_t, 256>;

// Remembers which keys were seen held, so that a let-go is reported once.
class ReleaseTracker {
 public:
  int32_t released(const KeySnapshot& snapshot, int32_t key);
  void clear() { seenDown_ = {}; }

 private:
  std::array<bool, 256> seenDown_{};
};

// The left button as GetAsyncKeyState tells it: bit 15 while it is down,
// bit 0 when it went down since the previous query.
class ButtonLatch {
 public:
  // A press seen as an event, however short.
  void press() { pressed_ = true; }
  int16_t query(bool downNow);
  void clear() { *this = ButtonLatch{}; }

 private:
  bool pressed_ = false;
  bool downBefore_ = false;
};

// An X server's key code in the game's numbering of keys (the PC keyboard's
// set 1, as DirectInput numbers it: Escape is 1); 0 for keys it has no
// number for. Every server that reads its keyboards through evdev or
// libinput numbers a key by its Linux input code plus 8.
uint8_t directInputKeyFromX(int keycode);

// The cursor is measured from the window's outer corner, which lies the
// frame's left width and top height before the client area's origin.
struct Point {
  int32_t x;
  int32_t y;
};
Point cursorFromOuterCorner(Point global, Point client, int32_t borderLeft,
                            int32_t borderTop);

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
