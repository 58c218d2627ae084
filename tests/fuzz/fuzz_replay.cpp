// Any bytes as a replay file, and as a replay's link: read without fault, and
// a replay that was read is written back as bytes that read the same, then
// played through the game's own frames for a few of its checks.
//
// Mutated bytes almost never keep a good FNV-1a sum, so with YULE_FIX_SUM=1
// every mutation has its sum made good again: the fuzzer then gets past the
// sum to the runs, the frame counts and the game. Seeds: tests/replays.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "game/recording.h"
#include "game/replay.h"
#include "game/shell.h"
#include "game/watch.h"
#include "platform/platform.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

// Enough frames for a few checks; the rest of a long replay adds little.
constexpr uint32_t FramesPlayed = 5 * game::replay::CheckEvery;

bool fixSum = false;

void sumAgain(uint8_t* data, size_t size) {
  if (size < 4) return;
  const uint32_t sum = game::replay::fnv1a({reinterpret_cast<const char*>(data), size - 4});
  for (size_t i = 0; i < 4; ++i) data[size - 4 + i] = uint8_t(sum >> (8 * i));
}

void play(game::replay::Replay replay) {
  game::Playback playback(std::move(replay));
  playback.begin();
  game::Course course = game::Course::Going;
  while (course == game::Course::Going && playback.played() < FramesPlayed)
    course = playback.after(game::runFrame(playback.next()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* mode = std::getenv("YULE_FIX_SUM");
  fixSum = mode != nullptr && std::strcmp(mode, "1") == 0;
  game::startHidden();
  std::atexit([] { platform::stopPlatform(); });  // what the platform holds is let go
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int) {
  size = LLVMFuzzerMutate(data, size, maxSize);
  if (fixSum) sumAgain(data, size);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  game::replay::Replay read;
  std::string problem;
  if (game::replay::decode(bytes, read, problem)) {
    game::replay::Replay again;
    if (!game::replay::decode(game::replay::encode(read), again, problem) || again != read)
      std::abort();
    play(std::move(read));
  } else if (problem.empty()) {
    std::abort();
  }
  if (const auto packed = game::packedFromLink(bytes)) {
    if (game::packedFromLink("#replay=" + game::base64Url(*packed)) != packed) std::abort();
  }
  return 0;
}
