#include <gtest/gtest.h>

#include <cstdint>

#include "platform/core/frame_pacer.h"

namespace {

using platform::host::FramePacer;

// A counter of 1 MHz ticks that moves only when slept on or read.
struct FakeClock {
  uint64_t ticks = 1000;
  uint64_t oversleep = 0;  // every sleep lasts this much longer
  uint64_t readCost = 1;   // each reading of the counter takes this long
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

}  // namespace
