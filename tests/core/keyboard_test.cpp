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

// One pass of the host: the key events it was told, in order (a key number,
// negative for up), then its snapshot; and what the game is then handed.
struct KeyPass {
  std::vector<int> told;
  KeySnapshot snapshot;
  int32_t pressed;
  int32_t released;
  int32_t held;
};

void runPasses(int key, const std::vector<KeyPass>& passes) {
  Keyboard keyboard;
  for (size_t i = 0; i < passes.size(); ++i) {
    for (int k : passes[i].told) keyboard.told(k < 0 ? -k : k, k > 0);
    keyboard.take(passes[i].snapshot);
    EXPECT_EQ(keyboard.pressed(key), passes[i].pressed) << "pass " << i;
    EXPECT_EQ(keyboard.released(key), passes[i].released) << "pass " << i;
    EXPECT_EQ(keyboard.held(key), passes[i].held) << "pass " << i;
  }
}

TEST(Keyboard, SnapshotsAloneGiveEachPressAndReleaseOnce) {
  const int esc = platform::KeyEscape;
  runPasses(esc, {
                     {{}, held({esc}), 0, 0, 1},      // held since before the game: no press
                     {{}, held({esc, 30}), 0, 0, 1},  // still held, another key joins
                     {{}, held({30}), 0, 1, 0},       // its release counts
                     {{}, held({}), 0, 0, 0},         // key 30's release is not Escape's
                     {{}, held({esc}), 1, 0, 1},
                     {{}, held({esc}), 0, 0, 1},  // held on
                     {{}, held({}), 0, 1, 0},
                 });
}

TEST(Keyboard, EventsBetweenSnapshotsCountOnceWithWhatSnapshotsShow) {
  const int p = platform::KeyP;
  runPasses(p,
            {
                {{}, held({}), 0, 0, 0},
                {{p, -p}, held({}), 1, 1, 1},     // a tap between two snapshots
                {{p}, held({p}), 1, 0, 1},        // seen both ways: one press
                {{p, p, p}, held({p}), 0, 0, 1},  // auto-repeat, or a late event of the same press
                {{}, held({}), 0, 1, 0},          // let go, its event not read yet
                {{-p}, held({}), 0, 0, 0},        // ... and read late: no second release
                {{p}, held({}), 1, 1, 1},         // a press read before its snapshot, let go after
                {{-p}, held({}), 0, 0, 0},        // ... its release read late
                {{}, held({p}), 1, 0, 1},         // a press its snapshot shows first
                {{-p, p}, held({p}), 1, 1, 1},    // let go and pressed again inside one frame
            });
}

TEST(Keyboard, TapsFasterThanFramesAreHandedOutOneAPass) {
  const int f11 = platform::KeyF11;
  runPasses(f11, {
                     {{f11, -f11, f11, -f11}, held({}), 1, 1, 1},  // two taps inside one frame
                     {{}, held({}), 1, 1, 0},                      // the second comes next pass
                     {{}, held({}), 0, 0, 0},
                 });
  // A flood of one key leaves no more than a few presses waiting.
  Keyboard keyboard;
  for (int i = 0; i < 1000; ++i) {
    keyboard.told(f11, true);
    keyboard.told(f11, false);
  }
  keyboard.take(held({}));
  int handed = 0;
  while (keyboard.pressed(f11) == 1) ++handed;
  EXPECT_EQ(handed, Keyboard::MostWaiting);
}

TEST(Keyboard, AChordSentAtOnceShowsItsModifierHeld) {
  const int alt = platform::KeyLeftAlt, enter = platform::KeyReturn;
  Keyboard keyboard;
  keyboard.take(held({}));
  for (int k : {alt, enter, -enter, -alt}) keyboard.told(k < 0 ? -k : k, k > 0);
  keyboard.take(held({}));
  EXPECT_EQ(keyboard.pressed(enter), 1);
  EXPECT_EQ(keyboard.held(alt), 1);
  keyboard.take(held({}));
  EXPECT_EQ(keyboard.held(alt), 0);
}

TEST(Keyboard, OutOfRangeNumbersAreIgnored) {
  Keyboard keyboard;
  keyboard.told(-1, true);
  keyboard.told(256, true);
  keyboard.take(held({}));
  for (int key : {-1, 256}) {
    EXPECT_EQ(keyboard.pressed(key), 0);
    EXPECT_EQ(keyboard.released(key), 0);
    EXPECT_EQ(keyboard.held(key), 0);
  }
}

TEST(LeftButton, BitsFollowPressesAndHolding) {
  struct Step {
    bool pressEvent;
    bool downNow;
    int16_t expected;
  };
  // Bit 15: down now. Bit 0: pressed since the previous query.
  const Step steps[] = {
      {false, false, 0},     {true, true, -32767},  // fresh press, held: the start click value
      {false, true, -32768},                        // held on: not fresh any more
      {false, false, 0},                            // let go
      {true, false, 1},                             // pressed and let go between two queries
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

}  // namespace
