// The keyboard and the left button as the game asks for them, on made-up
// snapshots.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/core/keyboard.h"
#include "platform/platform.h"

namespace {

using namespace platform::host;

KeySnapshot held(std::initializer_list<int> keys) {
  KeySnapshot s{};
  for (int k : keys) s[size_t(k)] = 0x80;
  return s;
}

TEST(KeyReleased, ReportsOnceOnTheFirstSnapshotAfterTheKeyWasSeenHeld) {
  const int esc = platform::KeyEscape;
  ReleaseTracker tracker;
  const std::vector<std::pair<KeySnapshot, int32_t>> passes = {
      {held({}), 0},          // never seen down
      {held({esc}), 0},       // held
      {held({esc, 30}), 0},   // still held, another key joins
      {held({30}), 1},        // let go
      {held({30}), 0},        // reported only once
      {held({}), 0},          // key 30's release is not Escape's
      {held({esc}), 0},
      {held({}), 1},          // a second press gives a second release
  };
  for (size_t i = 0; i < passes.size(); ++i)
    EXPECT_EQ(tracker.released(passes[i].first, esc), passes[i].second) << "pass " << i;
}

TEST(KeyReleased, KeysAreTrackedApartAndOutOfRangeNumbersGiveZero) {
  ReleaseTracker tracker;
  tracker.released(held({1, 200}), 1);
  tracker.released(held({1, 200}), 200);
  EXPECT_EQ(tracker.released(held({200}), 1), 1);
  EXPECT_EQ(tracker.released(held({}), 200), 1);
  EXPECT_EQ(tracker.released(held({}), -1), 0);
  EXPECT_EQ(tracker.released(held({}), 256), 0);
}

TEST(KeyPressed, OncePerPressWhetherSnapshotsOrTheHostSawIt) {
  const int p = platform::KeyP;
  Keyboard keyboard;
  struct Pass {
    KeySnapshot snapshot;
    bool told;  // the host was told of a press since the last pass
    int32_t pressed;
  };
  const std::vector<Pass> passes = {
      {held({p}), false, 0},  // held since before the game: no press
      {held({}), false, 0},
      {held({p}), true, 1},   // seen both ways: one press
      {held({p}), false, 0},  // still held
      {held({}), true, 1},    // a tap between two snapshots
      {held({}), false, 0},
      {held({p}), false, 1},  // seen only in the snapshot
  };
  for (size_t i = 0; i < passes.size(); ++i) {
    keyboard.take(passes[i].snapshot);
    if (passes[i].told) keyboard.wentDown(p);
    EXPECT_EQ(keyboard.pressed(p), passes[i].pressed) << "pass " << i;
    EXPECT_EQ(keyboard.held(p), passes[i].snapshot[size_t(p)] != 0 ? 1 : 0) << "pass " << i;
  }
  keyboard.wentDown(-1);
  keyboard.wentDown(256);
  EXPECT_EQ(keyboard.pressed(256), 0);
  EXPECT_EQ(keyboard.held(-1), 0);
}

TEST(LeftButton, BitsFollowPressesAndHolding) {
  struct Step {
    bool pressEvent;
    bool downNow;
    int16_t expected;
  };
  // Bit 15: down now. Bit 0: pressed since the previous query.
  const Step steps[] = {
      {false, false, 0},
      {true, true, -32767},   // fresh press, held: the start click value
      {false, true, -32768},  // held on: not fresh any more
      {false, false, 0},      // let go
      {true, false, 1},       // pressed and let go between two queries
      {false, true, -32767},  // pressed where no event reached us (another window)
      {true, true, -32767},   // let go and pressed again between queries
      {false, false, 0},
  };
  ButtonLatch latch;
  for (size_t i = 0; i < std::size(steps); ++i) {
    if (steps[i].pressEvent) latch.press();
    EXPECT_EQ(latch.query(steps[i].downNow), steps[i].expected) << "step " << i;
  }
}

TEST(KeyPressed, OncePerPressAndNotForAKeyHeldFromBefore) {
  using platform::host::KeySnapshot;
  platform::host::PressTracker tracker;
  KeySnapshot down{}, up{};
  down[0x19] = 0x80;
  const std::vector<std::pair<const KeySnapshot*, int32_t>> passes = {
      {&down, 0},  // held when the game started
      {&down, 0},
      {&up, 0},
      {&down, 1},  // pressed
      {&down, 0},  // held on
      {&up, 0},
      {&down, 1},  // a second press
  };
  for (size_t i = 0; i < passes.size(); ++i)
    EXPECT_EQ(tracker.pressed(*passes[i].first, 0x19), passes[i].second) << "pass " << i;
  EXPECT_EQ(tracker.pressed(up, -1), 0);
  EXPECT_EQ(tracker.pressed(up, 256), 0);
}

}  // namespace
