#include "platform/sdl/host_end.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sdl/kept_file.h"

namespace platform::host {

namespace {

// The grace a signal gives the orderly end before the process ends anyway.
constexpr long GraceNanoseconds = 1'500'000'000;
// A save that has begun is given this much more, a step at a time.
constexpr long SaveStepNanoseconds = 250'000'000;
constexpr long SaveSteps = (kept::SaveBound.count() * 1'000'000 - GraceNanoseconds) /
                           SaveStepNanoseconds;
constexpr int EndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The grace timer's signal is its own: an alarm() anywhere else in the
// process (a test's watchdog) must keep SIGALRM's meaning, not end the run
// as a success.
int graceSignal() { return SIGRTMIN; }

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

void armGraceTimer(long nanoseconds) {
  if (!timerMade) return;
  itimerspec grace{};
  grace.it_value.tv_sec = nanoseconds / 1'000'000'000;
  grace.it_value.tv_nsec = nanoseconds % 1'000'000'000;
  timer_settime(graceTimer, 0, &grace, nullptr);
}

// The process group of the message box shown, 0 when none is.
volatile sig_atomic_t boxGroup = 0;

void onEndSignal(int) {
  const int saved = errno;
  if (boxGroup > 0) kill(-boxGroup, SIGTERM);
  if (signalled == 0) {
    signalled = 1;
    armGraceTimer(GraceNanoseconds);
  }
  errno = saved;
}

volatile sig_atomic_t saveStepsTaken = 0;
volatile sig_atomic_t graceAfterSave = 0;

// The game is stuck where it cannot be asked to end (inside Xlib, waiting for
// a server that does not answer), or a save is still running. Nothing is
// freed by _exit, so the mixing thread cannot read freed memory: it stops
// with the process.
void onGraceOver(int) {
  const int saved = errno;
  if (kept::saveRunning()) {
    // A save that has begun may finish; one that outlives its bound is
    // dropped whole, its temporary file with it.
    if (saveStepsTaken < SaveSteps) {
      saveStepsTaken = saveStepsTaken + 1;
      armGraceTimer(SaveStepNanoseconds);
      errno = saved;
      return;
    }
    kept::dropUnfinishedSave();
    writeError(program_invocation_short_name);
    writeError(": a save did not finish in time (the disk does not answer); ending without it\n");
    _exit(1);
  }
  if (saveStepsTaken > 0 && graceAfterSave == 0) {
    // The save ended: what is left of the orderly end gets its own grace.
    graceAfterSave = 1;
    armGraceTimer(GraceNanoseconds);
    errno = saved;
    return;
  }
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
  event.sigev_signo = graceSignal();
  timerMade = timer_create(CLOCK_MONOTONIC, &event, &graceTimer) == 0;
  setHandler(graceSignal(), onGraceOver);
  for (int number : EndSignals) setHandler(number, onEndSignal);
  caught = true;
}

void releaseEndSignals() {
  if (!caught) return;
  for (int number : EndSignals) setHandler(number, SIG_DFL);
  if (timerMade) timer_delete(graceTimer);
  timerMade = false;
  setHandler(graceSignal(), SIG_DFL);
  signalled = 0;
  saveStepsTaken = 0;
  graceAfterSave = 0;
  caught = false;
}

bool endSignalled() { return signalled != 0; }

bool runAlone(const std::function<bool()>& show) {
  const pid_t child = fork();
  if (child < 0) return show();
  if (child == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    for (int number : EndSignals) signal(number, SIG_DFL);
    _exit(show() ? 0 : 1);
  }
  setpgid(child, child);  // on both sides, so that no signal finds it unmade
  boxGroup = child;
  if (signalled != 0) kill(-child, SIGTERM);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  boxGroup = 0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool finishSavesBeforeTheEnd() {
  if (kept::finishSaves(kept::SaveBound)) return true;
  std::fprintf(stderr,
               "%s: a save did not finish in %lld s (the disk does not answer); ending without "
               "it\n",
               program_invocation_short_name,
               static_cast<long long>(kept::SaveBound.count() / 1000));
  return false;
}

namespace {

// Before anything else: a standard stream closed at launch would be the
// number the next file or connection opened takes (SDL's X connection), and
// the next message would be written into it.
[[gnu::constructor]] void openStandardStreams() {
  for (int number = 0; number <= 2; ++number) {
    if (fcntl(number, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", number == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != number) {
      dup2(opened, number);
      close(opened);
    }
  }
}

}  // namespace

void noteDisplayLost(const char* why) {
  if (lost.exchange(true)) return;
  std::fprintf(stderr, "%s: %s; ending\n", program_invocation_short_name, why);
  std::fflush(stderr);
}

bool displayLostNoted() { return lost.load(); }

void forgetDisplayLost() { lost.store(false); }

}  // namespace platform::host
