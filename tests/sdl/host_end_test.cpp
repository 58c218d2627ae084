// The desktop host's end signals: the grace that bounds an orderly end runs
// on a signal of its own, so that SIGALRM, which a watchdog in the same
// process may raise, still ends the process as an alarm, never as a success.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "platform/sdl/host_end.h"

namespace {

TEST(HostEnd, AnAlarmWhileTheEndSignalsAreCaughtIsStillAnAlarm) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::host::catchEndSignals();
        raise(SIGALRM);
        _exit(3);
      },
      testing::KilledBySignal(SIGALRM), "");
}

// An end signal the game never answers (the display is stuck) still ends the
// run, with code 0, once the grace is over.
TEST(HostEnd, AnUnansweredEndSignalEndsTheRunAfterItsGrace) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::host::catchEndSignals();
        raise(SIGTERM);
        for (;;) pause();
      },
      testing::ExitedWithCode(0), "the display does not answer");
}

}  // namespace
