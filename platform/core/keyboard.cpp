/*
 * Tracks 256 keys by number. Told events and taken snapshots both go through change, which counts
 * a press or release only when the key's counted state flips, so one press seen both ways counts
 * once. pressed and released each hand out one waiting count per call. ButtonLatch reports the
 * left button from a press seen as an event and from the down state at two successive queries.
 */
#include "platform/core/keyboard.h"

#include <cstddef>

namespace platform::host {

namespace {

bool validKey(int32_t key) { return key >= 0 && key < 256; }

// One handed out, if any is waiting.
int32_t handOut(uint8_t& waiting) {
  if (waiting == 0) return 0;
  --waiting;
  return 1;
}

}  // namespace

void Keyboard::change(Key& key, bool down) {
  if (key.down == down) return;
  key.down = down;
  uint8_t& count = down ? key.presses : key.releases;
  // Counts stop at MostWaiting; later changes still flip down but wait for the game no longer.
  if (count < MostWaiting) ++count;
  if (down) key.downSince = true;
}

void Keyboard::told(int32_t key, bool down) {
  if (validKey(key)) change(keys_[size_t(key)], down);
}

void Keyboard::take(const KeySnapshot& snapshot) {
  for (size_t k = 0; k < keys_.size(); ++k) {
    Key& key = keys_[k];
    const bool down = snapshot[k] != 0;
    // The first snapshot marks a held key down without counting a press, so only its later release
    // reaches the game.
    if (first_ && down)
      key.down = true;
    else
      change(key, down);
    key.heldAtSnapshot = key.down || key.downSince;
    key.downSince = false;
  }
  first_ = false;
}

int32_t Keyboard::pressed(int32_t key) {
  return validKey(key) ? handOut(keys_[size_t(key)].presses) : 0;
}

int32_t Keyboard::released(int32_t key) {
  return validKey(key) ? handOut(keys_[size_t(key)].releases) : 0;
}

int32_t Keyboard::held(int32_t key) const {
  return validKey(key) && keys_[size_t(key)].heldAtSnapshot ? 1 : 0;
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
