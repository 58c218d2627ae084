// yuletrain-board-check SEED MAX_FRAMES: plays the replay on standard input
// through the game's own frames, headless, and says what came of it (see
// verdict.h). The board starts one for each game sent, so that a replay made
// to hurt can hurt only this process: it limits its own memory, files and
// processor time before it reads a byte, and gives way to the board's
// answers.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

#include "game/recording.h"
#include "game/replay.h"
#include "game/shell.h"
#include "platform/platform.h"
#include "server/seconds.h"

namespace {

constexpr rlim_t MemoryBytes = rlim_t(1) << 30;

void limit(int resource, rlim_t value) {
  const rlimit bound{value, value};
  setrlimit(resource, &bound);
}

void limitSelf() {
#ifndef __SANITIZE_ADDRESS__  // AddressSanitizer maps terabytes it never touches
  limit(RLIMIT_AS, MemoryBytes);
#endif
  limit(RLIMIT_FSIZE, 0);
  limit(RLIMIT_CORE, 0);
  // Until the replay says how long it is: reading and decoding take little.
  limit(RLIMIT_CPU, rlim_t(board::DecodeSeconds));
  // Checks take what the board's answers leave.
  if (nice(10) == -1) std::perror("nice");
}

std::string readAll() {
  std::string bytes;
  char block[65536];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, stdin)) > 0) {
    bytes.append(block, got);
    if (bytes.size() > game::replay::MaxBytes) break;
  }
  return bytes;
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int play(game::replay::Replay replay) {
  game::startHidden();
  game::Playback playback(std::move(replay));
  playback.begin();
  game::Course course = game::Course::Going;
  while (course == game::Course::Going) course = playback.after(game::runFrame(playback.next()));
  if (course == game::Course::Astray) {
    say("astray " + std::to_string(playback.secondAstray()));
  } else {
    say("finished " + std::to_string(playback.replay().finalScore) + " " +
        std::to_string(playback.played()) + " " + playback.replay().gameVersion);
  }
  std::fflush(stdout);
  // What the host would tidy at its end is the kernel's to free now.
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  limitSelf();
  if (argc != 3) {
    std::fprintf(stderr, "usage: yuletrain-board-check SEED MAX_FRAMES < replay\n");
    return 2;
  }
  const unsigned long seed = std::strtoul(argv[1], nullptr, 10);
  const unsigned long maxFrames = std::strtoul(argv[2], nullptr, 10);
  // No window and no sound device: the game's records are all that count.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  game::replay::Replay replay;
  std::string problem;
  if (!game::replay::decode(readAll(), replay, problem)) {
    say("damaged " + problem);
    return 0;
  }
  if (replay.frameCount > maxFrames) {
    say("too_long " + std::to_string(replay.frameCount));
    return 0;
  }
  if (replay.seed != seed) {
    say("ticket " + std::to_string(replay.seed));
    return 0;
  }
  limit(RLIMIT_CPU, rlim_t(board::checkSeconds(replay.frameCount)));
  say("playing " + std::to_string(replay.frameCount));
  return play(std::move(replay));
}
