// The keyboard and the left button as the game asks for them, kept free of
// any host's library so that they can be checked against made-up snapshots.
#pragma once

#include <array>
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

// Remembers which keys were seen up, so that a press is reported once. A key
// already held at the first look is not a press: it began before the game.
class PressTracker {
 public:
  int32_t pressed(const KeySnapshot& snapshot, int32_t key);

 private:
  std::array<bool, 256> seenUp_{};
};

// The keyboard as the game asks it: the last snapshot taken, and the presses
// the host was told of in between (a tap shorter than a frame falls between
// two snapshots).
class Keyboard {
 public:
  void take(const KeySnapshot& snapshot) { keys_ = snapshot; }
  // The host was told the key went down, however briefly.
  void wentDown(int32_t key);
  int32_t released(int32_t key) { return releases_.released(keys_, key); }
  int32_t pressed(int32_t key);
  int32_t held(int32_t key) const;

 private:
  KeySnapshot keys_{};
  std::array<bool, 256> wentDown_{};
  ReleaseTracker releases_;
  PressTracker presses_;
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

}  // namespace platform::host
