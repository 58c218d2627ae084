// The keyboard and the left button as the game asks for them, kept free of
// any host's library so that they can be checked against made-up snapshots.
#pragma once

#include <array>
#include <cstdint>

namespace platform::host {

// One keyboard snapshot: non-zero for every key held, by DirectInput number.
using KeySnapshot = std::array<uint8_t, 256>;

// The keyboard as the game asks it. A key goes down and up as the host was
// told (events, in their order) and as snapshots show it; each press and
// each release is handed to the game once, one a call, so that a tap that
// began and ended between two snapshots is seen too. Events and snapshots
// that tell of the same press count it once: every change is counted only
// against what was counted before.
class Keyboard {
 public:
  // More presses (or releases) of one key than this still waiting for the
  // game are a flood, not a player: the rest are dropped.
  static constexpr uint8_t MostWaiting = 8;

  // The host was told the key went down (or up). Call for each event in
  // the order they came, before the snapshot taken after them.
  void told(int32_t key, bool down);
  // A snapshot of every key, taken after the events told. A key held at the
  // first snapshot was pressed before the game: its release counts, its
  // press does not.
  void take(const KeySnapshot& snapshot);
  // 1 for each press (release) not yet handed out, one a call; 0 otherwise.
  int32_t pressed(int32_t key);
  int32_t released(int32_t key);
  // 1 while the key is held at the last snapshot, or if it went down at all
  // since the snapshot before (a chord sent at once); 0 otherwise.
  int32_t held(int32_t key) const;

 private:
  struct Key {
    bool down = false;       // as last counted
    bool downSince = false;  // went down since the last snapshot
    bool heldAtSnapshot = false;
    uint8_t presses = 0;  // waiting for the game
    uint8_t releases = 0;
  };
  void change(Key& key, bool down);

  std::array<Key, 256> keys_{};
  bool first_ = true;
};

// The one keyboard the game reads (keyReleased, keyPressed, keyHeld): the
// host tells it events and hands it snapshots, and starts it afresh when
// the platform stops.
Keyboard& keyboard();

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
