#include "platform/sdl/host_end.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::host {

namespace {

// The grace a signal gives the orderly end before the process ends anyway.
constexpr long GraceNanoseconds = 1'500'000'000;
constexpr int EndSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t signalled = 0;
std::atomic<bool> lost{false};
bool caught = false;
timer_t graceTimer{};
bool timerMade = false;

void writeError(const char* text) {
  // Only write(2) here: this runs in signal handlers too.
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = write(STDERR_FILENO, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= size_t(n);
  }
}

void onEndSignal(int) {
  const int saved = errno;
  if (signalled == 0) {
    signalled = 1;
    if (timerMade) {
      itimerspec grace{};
      grace.it_value.tv_sec = GraceNanoseconds / 1'000'000'000;
      grace.it_value.tv_nsec = GraceNanoseconds % 1'000'000'000;
      timer_settime(graceTimer, 0, &grace, nullptr);
    }
  }
  errno = saved;
}

// The game is stuck where it cannot be asked to end (inside Xlib, waiting for
// a server that does not answer). Nothing is freed by _exit, so the mixing
// thread cannot read freed memory: it stops with the process.
void onGraceOver(int) {
  writeError(program_invocation_short_name);
  writeError(": the display does not answer; ending without closing the window\n");
  _exit(0);
}

void setHandler(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(number, &action, nullptr);
}

}  // namespace

void catchEndSignals() {
  if (caught) return;
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  timerMade = timer_create(CLOCK_MONOTONIC, &event, &graceTimer) == 0;
  setHandler(SIGALRM, onGraceOver);
  for (int number : EndSignals) setHandler(number, onEndSignal);
  caught = true;
}

void releaseEndSignals() {
  if (!caught) return;
  for (int number : EndSignals) setHandler(number, SIG_DFL);
  if (timerMade) timer_delete(graceTimer);
  timerMade = false;
  setHandler(SIGALRM, SIG_DFL);
  signalled = 0;
  caught = false;
}

bool endSignalled() { return signalled != 0; }

void noteDisplayLost(const char* why) {
  if (lost.exchange(true)) return;
  std::fprintf(stderr, "%s: %s; ending\n", program_invocation_short_name, why);
  std::fflush(stderr);
}

bool displayLostNoted() { return lost.load(); }

void forgetDisplayLost() { lost.store(false); }

}  // namespace platform::host
