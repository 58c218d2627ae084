#include "server/checks.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "server/seconds.h"

extern char** environ;

namespace board {

namespace {

using Clock = std::chrono::steady_clock;

// Wall time is kinder than processor time: the machine may be busy with
// other checks and with answers.
Clock::duration wallFor(double processorSeconds) {
  return std::chrono::milliseconds(int64_t(processorSeconds * 3000.0) + 5000);
}

struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() {
    if (pipe2(fd, O_CLOEXEC) != 0) fd[0] = fd[1] = -1;
  }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  void closeEnd(int end) {
    if (fd[end] >= 0) close(fd[end]);
    fd[end] = -1;
  }
};

// A running checker: its input fed, its output read, until it says its
// verdict, ends or overstays.
class Run {
 public:
  explicit Run(const std::string& replay) : replay_(replay) {}

  bool start(const std::string& checker, uint32_t seed) {
    if (in_.fd[0] < 0 || out_.fd[0] < 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_.fd[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_.fd[1], 1);
    const std::string seedText = std::to_string(seed), framesText = std::to_string(MaxFrames);
    char* argv[] = {const_cast<char*>(checker.c_str()), const_cast<char*>(seedText.c_str()),
                    const_cast<char*>(framesText.c_str()), nullptr};
    // The board's blocked signals and ignored SIGPIPE are not the checker's.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, pipe;
    sigemptyset(&none);
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &pipe);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int failed = posix_spawn(&pid_, checker.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    in_.closeEnd(0);
    out_.closeEnd(1);
    if (failed != 0) return false;
    fcntl(in_.fd[1], F_SETFL, O_NONBLOCK);
    deadline_ = Clock::now() + wallFor(DecodeSeconds);
    return true;
  }

  // The verdict line, or nothing when the checker ended without one or
  // overstayed (it is killed then).
  std::string finish() {
    while (pumpOnce()) {
    }
    // Without a verdict the checker is of no more use, and one that stopped
    // talking but not running would otherwise be waited for without end.
    if (verdict_.empty() || Clock::now() >= deadline_) kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    return verdict_;
  }

 private:
  // One wait for the checker; false once there is nothing more to do.
  bool pumpOnce() {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
    if (left.count() <= 0) return false;
    pollfd fds[2] = {{out_.fd[0], POLLIN, 0}, {in_.fd[1], POLLOUT, 0}};
    const int count = in_.fd[1] >= 0 ? 2 : 1;
    if (poll(fds, nfds_t(count), int(std::min<int64_t>(left.count(), 1000))) < 0 && errno != EINTR)
      return false;
    if (count == 2 && fds[1].revents) feed();
    if (fds[0].revents) return read();
    return true;
  }

  void feed() {
    const ssize_t sent = write(in_.fd[1], replay_.data() + sent_, replay_.size() - sent_);
    if (sent > 0) sent_ += size_t(sent);
    if (sent_ == replay_.size() || (sent < 0 && errno != EAGAIN && errno != EINTR)) in_.closeEnd(1);
  }

  bool read() {
    char block[512];
    const ssize_t got = ::read(out_.fd[0], block, sizeof block);
    if (got <= 0) return got < 0 && (errno == EINTR || errno == EAGAIN);
    output_.append(block, size_t(got));
    // Output beyond a few lines is no verdict.
    if (output_.size() > 4096) return false;
    for (size_t end; (end = output_.find('\n')) != std::string::npos;) {
      const std::string line = output_.substr(0, end);
      output_.erase(0, end + 1);
      if (!line.starts_with("playing ")) {
        verdict_ = line;
        return false;
      }
      const unsigned long frames = std::strtoul(line.c_str() + 8, nullptr, 10);
      deadline_ = Clock::now() +
                  wallFor(checkSeconds(uint32_t(std::min<unsigned long>(frames, MaxFrames))));
    }
    return true;
  }

  const std::string& replay_;
  size_t sent_ = 0;
  Pipe in_, out_;
  pid_t pid_ = -1;
  Clock::time_point deadline_;
  std::string output_, verdict_;
};

}  // namespace

Checks::Checks(std::string checker, size_t workers, size_t waiting)
    : checker_(std::move(checker)), waiting_(waiting) {
  for (size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

Checks::~Checks() { stop(); }

void Checks::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
}

bool Checks::submit(CheckJob& job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || queue_.size() >= waiting_) return false;
    queue_.push_back(std::move(job));
  }
  ready_.notify_one();
  return true;
}

size_t Checks::depth() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

Verdict Checks::check(const std::string& replay, uint32_t seed) const {
  Run run(replay);
  if (!run.start(checker_, seed)) return {};
  const std::string line = run.finish();
  // A checker that ended or was stopped without a verdict met the limits
  // set for it: the replay's doing, not the board's.
  if (line.empty())
    return {Verdict::Damaged, 0, 0, 0, "cannot be played within the board's limits"};
  return verdictFrom(line);
}

void Checks::work() {
  for (;;) {
    CheckJob job;
    bool stopping;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      stopping = stopping_;
    }
    // A board that stops answers the games still waiting at once, as not
    // checked (their tickets stay good); those being checked finish.
    job.done(stopping ? Verdict{} : check(job.replay, job.seed));
  }
}

}  // namespace board
