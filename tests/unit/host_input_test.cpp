#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/host_input.h"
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
      {{}, held({esc}), 0, 0, 1},      // held on
      {{}, held({}), 0, 1, 0},
  });
}

TEST(Keyboard, EventsBetweenSnapshotsCountOnceWithWhatSnapshotsShow) {
  const int p = platform::KeyP;
  runPasses(p, {
      {{}, held({}), 0, 0, 0},
      {{p, -p}, held({}), 1, 1, 1},      // a tap between two snapshots
      {{p}, held({p}), 1, 0, 1},         // seen both ways: one press
      {{p, p, p}, held({p}), 0, 0, 1},   // auto-repeat, or a late event of the same press
      {{}, held({}), 0, 1, 0},           // let go, its event not read yet
      {{-p}, held({}), 0, 0, 0},         // ... and read late: no second release
      {{p}, held({}), 1, 1, 1},          // a press read before its snapshot, let go after
      {{-p}, held({}), 0, 0, 0},         // ... its release read late
      {{}, held({p}), 1, 0, 1},          // a press its snapshot shows first
      {{-p, p}, held({p}), 1, 1, 1},     // let go and pressed again inside one frame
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

TEST(Cursor, MeasuredFromTheOuterCornerAndNeverClamped) {
  // Client area at (193, 204) under a frame 1 wide with a 20-pixel title bar:
  // the outer corner is (192, 184).
  struct Case {
    Point global;
    Point expected;
  };
  const Case cases[] = {
      {{192, 184}, {0, 0}},        // the outer corner itself
      {{193, 204}, {1, 20}},       // the screen's pixel (0, 0)
      {{193 + 249, 204 + 201}, {250, 221}},  // screen (249, 201): outside the start area
      {{100, 100}, {-92, -84}},    // left of and above the window
      {{900, 700}, {708, 516}},    // beyond its right and lower edges
  };
  for (const Case& c : cases) {
    const Point p = cursorFromOuterCorner(c.global, {193, 204}, 1, 20);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
  }
  // Without a frame the corner is the client's.
  const Point bare = cursorFromOuterCorner({300, 300}, {192, 184}, 0, 0);
  EXPECT_EQ(bare.x, 108);
  EXPECT_EQ(bare.y, 116);
}

// A counter of 1 MHz ticks that moves only when slept on or read.
struct FakeClock {
  uint64_t ticks = 1000;
  uint64_t oversleep = 0;     // every sleep lasts this much longer
  uint64_t readCost = 1;      // each reading of the counter takes this long
  uint64_t slept = 0;
  int reads = 0;
  uint64_t now() {
    ++reads;
    ticks += readCost;
    return ticks;
  }
  void sleepMicroseconds(uint64_t micro) {
    slept += micro;
    ticks += micro + oversleep;
  }
};

TEST(FramePacer, KeepsMoreThanOneSixtyFirstBetweenTheEndsOfWaits) {
  const uint64_t frequency = 1000000;
  for (uint64_t oversleep : {uint64_t(0), uint64_t(100), uint64_t(240)}) {
    FramePacer pacer;
    ASSERT_TRUE(pacer.setCap(60, frequency));
    FakeClock clock;
    clock.oversleep = oversleep;
    uint64_t last = pacer.wait(clock);
    for (int frame = 0; frame < 100; ++frame) {
      clock.ticks += 3000;  // the pass's own work
      clock.reads = 0;
      clock.slept = 0;
      const uint64_t end = pacer.wait(clock);
      const uint64_t interval = end - last;
      // More than 1/61 s (16393.4 us), and not much more.
      EXPECT_GT(interval * 61, frequency) << "oversleep " << oversleep;
      EXPECT_LE(interval, 16394u + oversleep + 2) << "oversleep " << oversleep;
      // Most of the wait is slept, and only the last stretch is spun.
      EXPECT_GE(clock.slept, 16393u - 3000 - FramePacer::SpinMicroseconds - 2);
      EXPECT_LE(uint64_t(clock.reads), FramePacer::SpinMicroseconds + 4);
      last = end;
    }
  }
}

TEST(FramePacer, ALatePassIsNotCaughtUpAndNoCapMeansNoWait) {
  FramePacer pacer;
  FakeClock clock;
  pacer.wait(clock);
  clock.ticks += 50000;
  const uint64_t before = clock.ticks;
  pacer.wait(clock);
  EXPECT_EQ(clock.slept, 0u);  // uncapped
  EXPECT_LT(clock.ticks - before, 5u);

  ASSERT_TRUE(pacer.setCap(60, 1000000));
  uint64_t last = pacer.wait(clock);
  clock.ticks += 40000;  // a pass that ran long
  const uint64_t late = pacer.wait(clock);
  EXPECT_EQ(clock.slept, 0u);
  EXPECT_LT(late - last, 40010u);
  // The next frame is measured from the late one's end, not from the plan.
  const uint64_t next = pacer.wait(clock);
  EXPECT_GT((next - late) * 61, 1000000u);
}

TEST(FramePacer, RefusesCapsItCannotKeep) {
  FramePacer pacer;
  EXPECT_FALSE(pacer.setCap(0, 1000000));
  EXPECT_FALSE(pacer.setCap(-5, 1000000));
  EXPECT_FALSE(pacer.setCap(60, 0));
  EXPECT_FALSE(pacer.capped());
}

TEST(Seed, OnlyAWholeDecimalNumberInRangeFixesTheSeed) {
  struct Case {
    const char* text;
    std::optional<uint32_t> expected;
  };
  const Case cases[] = {
      {"20261224", 20261224u},
      {"0", 0u},
      {"4294967295", 4294967295u},
      {nullptr, std::nullopt},       // unset: the clock seeds
      {"", std::nullopt},            // set but empty, as "off"
      {"4294967296", std::nullopt},  // one past the generator's seeds
      {"-1", std::nullopt},
      {"12abc", std::nullopt},
      {" 7", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(seedFromText(c.text), c.expected) << (c.text ? c.text : "(unset)");
}

TEST(Seed, StartUpSeedsFromYuletrainSeedAndOtherwiseFromTheClock) {
  const auto firstDraws = [] {
    platform::startPlatform();
    return std::vector<int32_t>{platform::randomBelow(INT32_MAX), platform::randomBelow(INT32_MAX)};
  };
  setenv("YULETRAIN_SEED", "20261224", 1);
  const std::vector<int32_t> seeded = firstDraws();
  EXPECT_EQ(firstDraws(), seeded);
  unsetenv("YULETRAIN_SEED");
  EXPECT_NE(firstDraws(), seeded);
  EXPECT_NE(firstDraws(), firstDraws());
}

}  // namespace

// Key codes of an evdev X server (Xorg, Xwayland, Xvfb) against the numbers
// DirectInput gives the same keys.
TEST(ServerKeys, XKeyCodesTakeTheGameNumbersOfTheSameKeys) {
  const std::vector<std::pair<int, int>> keys = {
      {9, 0x01},    // Escape
      {10, 0x02},   // 1
      {24, 0x10},   // Q
      {38, 0x1E},   // A
      {65, 0x39},   // space
      {91, 0x53},   // keypad point
      {94, 0x56},   // the key left of Z on ISO boards
      {95, 0x57},   // F11
      {96, 0x58},   // F12
      {104, 0x9C},  // keypad Enter
      {105, 0x9D},  // right Control
      {108, 0xB8},  // right Alt
      {110, 0xC7},  // Home
      {111, 0xC8},  // Up
      {116, 0xD0},  // Down
      {119, 0xD3},  // Delete
      {127, 0xC5},  // Pause
      {133, 0xDB},  // left Windows key
      {191, 0x64},  // F13
      {8, 0},       // below the first key code
      {92, 0},      // Linux code 84: no key
      {93, 0},      // Zenkaku/Hankaku: no number
      {255, 0},
  };
  for (const auto& [x, key] : keys) EXPECT_EQ(directInputKeyFromX(x), key) << "X key code " << x;
}

// A browser names a key by its place on the board; it gets the number the
// desktop gives the same key.
TEST(WebKeys, BrowserKeyNamesTakeTheGameNumbersOfTheSameKeys) {
  const std::vector<std::pair<const char*, int>> keys = {
      {"Escape", platform::KeyEscape}, {"KeyP", platform::KeyP},
      {"KeyM", platform::KeyM},        {"Enter", platform::KeyReturn},
      {"NumpadEnter", platform::KeyPadEnter}, {"AltLeft", platform::KeyLeftAlt},
      {"AltRight", platform::KeyRightAlt},    {"F11", platform::KeyF11},
      {"Pause", platform::KeyPause},   {"KeyQ", 0x10},
      {"Space", 0x39},                 {"ArrowUp", 0xC8},
      {"IntlBackslash", 0x56},         {"", 0},
      {"KeyPP", 0},                    {"escape", 0},  // names are exact
      {"Lang1", 0},                    // a key the numbering has no place for
  };
  for (const auto& [code, key] : keys) EXPECT_EQ(directInputKeyFromWeb(code), key) << code;
}

TEST(WebKeys, EveryNamedKeyIsOneTheDesktopNumbersTheSame) {
  std::set<std::string> codes;
  std::set<int> numbers;
  for (const WebKey& k : webKeys()) {
    EXPECT_TRUE(codes.insert(k.code).second) << k.code << " named twice";
    EXPECT_TRUE(numbers.insert(k.key).second) << k.code << " shares its number";
    bool onServer = false;
    for (int x = 8; x < 256 && !onServer; ++x) onServer = directInputKeyFromX(x) == k.key;
    EXPECT_TRUE(onServer) << k.code << " has a number no desktop key has";
  }
}
