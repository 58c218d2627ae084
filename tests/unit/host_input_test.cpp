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
