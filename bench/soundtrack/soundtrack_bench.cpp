// What a second of the carol costs to render at 44100 Hz stereo, a block of
// 1024 frames at a time: our player alone, the game's whole mix as a device
// or the page's worklet asks for it (the player, the mixer and its limiter),
// and, natively, libxmp (spline) and libopenmpt (its defaults) beside them.
// The same program is compiled by the web build (soundtrack_web) to time
// ours in WebAssembly. Prints one line a player:
//   cost <player> <processor microseconds> <wall microseconds>
#include <cstdio>
#include <vector>

#include "bench/soundtrack/second_of_music.h"
#include "platform/core/audio_mixer.h"
#include "platform/core/xm_module.h"
#include "platform/core/xm_player.h"
#include "platform/platform.h"

#ifdef YULE_REFERENCE_PLAYERS
#include <xmp.h>
#include <libopenmpt/libopenmpt.hpp>
#endif

namespace {

using bench::MusicBlock;
using bench::MusicRate;

volatile int32_t sink;

// Calls `block(pcm)` for each block of a second, pcm zeroed for it.
template <class Sample, class Block>
std::function<void()> secondOf(Block block) {
  return [block, pcm = std::vector<Sample>(2 * MusicBlock)]() mutable {
    for (int32_t f = 0; f < MusicRate; f += MusicBlock) {
      std::fill(pcm.begin(), pcm.end(), Sample{});
      block(pcm.data());
      sink = int32_t(pcm[0]);
    }
  };
}

}  // namespace

int main() {
  const std::vector<uint8_t> bytes = bench::carol();
  xm::Module module;
  if (!xm::load(bytes.data(), bytes.size(), module).empty() ||
      platform::loadModule(bytes.data(), int32_t(bytes.size())) == 0) {
    std::fprintf(stderr, "the carol was not loaded\n");
    return 1;
  }
  xm::Player player(std::move(module));
  platform::playModule();
  std::vector<const char*> names = {"ours", "mix"};
#ifdef YULE_REFERENCE_PLAYERS
  xmp_context x = xmp_create_context();
  if (xmp_load_module_from_memory(x, bytes.data(), long(bytes.size())) != 0 ||
      xmp_start_player(x, MusicRate, 0) != 0) {
    std::fprintf(stderr, "libxmp did not load the carol\n");
    return 1;
  }
  xmp_set_player(x, XMP_PLAYER_INTERP, XMP_INTERP_SPLINE);
  openmpt::module openmpt(bytes);
  openmpt.set_repeat_count(-1);
  names.insert(names.end(), {"libxmp", "libopenmpt"});
  const auto costs = bench::costsOfASecond<4>({
#else
  const auto costs = bench::costsOfASecond<2>({
#endif
    secondOf<int32_t>([&](int32_t* mix) { player.render(mix, MusicBlock); }),
        secondOf<int16_t>([](int16_t* pcm) { platform::renderAudio(pcm, MusicBlock); }),
#ifdef YULE_REFERENCE_PLAYERS
        secondOf<int16_t>([&](int16_t* pcm) { xmp_play_buffer(x, pcm, MusicBlock * 4, 0); }),
        secondOf<int16_t>(
            [&](int16_t* pcm) { openmpt.read_interleaved_stereo(MusicRate, MusicBlock, pcm); }),
#endif
  });
  for (size_t p = 0; p < costs.size(); ++p)
    std::printf("cost %s %.1f %.1f\n", names[p], costs[p].processor, costs[p].wall);
#ifdef YULE_REFERENCE_PLAYERS
  xmp_end_player(x);
  xmp_release_module(x);
  xmp_free_context(x);
#endif
  return 0;
}
