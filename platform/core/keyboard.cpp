#include "platform/core/keyboard.h"

#include <cstddef>

namespace platform::host {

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

int32_t PressTracker::pressed(const KeySnapshot& snapshot, int32_t key) {
  if (key < 0 || key >= int32_t(snapshot.size())) return 0;
  if (snapshot[size_t(key)] == 0) {
    seenUp_[size_t(key)] = true;
    return 0;
  }
  if (!seenUp_[size_t(key)]) return 0;
  seenUp_[size_t(key)] = false;
  return 1;
}

void Keyboard::wentDown(int32_t key) {
  if (key >= 0 && key < int32_t(wentDown_.size())) wentDown_[size_t(key)] = true;
}

int32_t Keyboard::pressed(int32_t key) {
  if (key < 0 || key >= int32_t(wentDown_.size())) return 0;
  const bool told = wentDown_[size_t(key)];
  wentDown_[size_t(key)] = false;
  // A press seen both ways in one pass is still one press.
  return (presses_.pressed(keys_, key) != 0 || told) ? 1 : 0;
}

int32_t Keyboard::held(int32_t key) const {
  return key >= 0 && key < int32_t(keys_.size()) && keys_[size_t(key)] != 0 ? 1 : 0;
}

int16_t ButtonLatch::query(bool downNow) {
  // A press made where no event reached us (over another window) still
  // shows as up-then-down between two queries.
  const bool pressed = pressed_ || (downNow && !downBefore_);
  pressed_ = false;
  downBefore_ = downNow;
  return static_cast<int16_t>((downNow ? 0x8000 : 0) | (pressed ? 1 : 0));
}

}  // namespace platform::host
