// Any bytes as a soundtrack module, loaded and played together. Inputs that
// begin like an XM module are taken as they are; any other input patches
// bytes of the game's own soundtrack, which reaches far deeper than random
// headers do. Whatever loads must play two seconds inside its own memory
// (the sanitizers watch every read), and no render call may take long: the
// player's work per output frame has a bound whatever the module says.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/assets.h"
#include "platform/core/jcalg1.h"
#include "platform/core/xm_module.h"
#include "platform/core/xm_player.h"

namespace {

const std::vector<uint8_t>& soundtrack() {
  static const std::vector<uint8_t> module = [] {
    std::vector<uint8_t> m(embedded::packedSoundtrackSize * 16);
    const int32_t n = jcalg1::unpack(embedded::packedSoundtrack, embedded::packedSoundtrackSize,
                                     m.data(), m.size());
    m.resize(size_t(n > 0 ? n : 0));
    return m;
  }();
  return module;
}

// Three bytes a patch: where (spread over the whole module) and what.
std::vector<uint8_t> patched(const uint8_t* data, size_t size) {
  std::vector<uint8_t> m = soundtrack();
  if (m.empty()) std::abort();
  for (size_t i = 0; i + 3 <= size; i += 3)
    m[(size_t(data[i]) << 8 | data[i + 1]) * m.size() >> 16] = data[i + 2];
  if (size % 3 == 1) m.resize(m.size() * data[size - 1] / 256);  // and cut short
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool raw = size >= 17 && std::memcmp(data, "Extended Module: ", 17) == 0;
  const std::vector<uint8_t> bytes = raw ? std::vector<uint8_t>(data, data + size)
                                         : patched(data, size);
  xm::Module module;
  if (!xm::load(bytes.data(), bytes.size(), module).empty()) return 0;
  xm::Player player(std::move(module));
  constexpr int32_t Chunk = 4410;
  std::vector<int32_t> mix(2 * Chunk);
  for (int32_t i = 0; i < 20; ++i) {
    std::fill(mix.begin(), mix.end(), 0);
    const auto start = std::chrono::steady_clock::now();
    player.render(mix.data(), Chunk);
    // A tenth of a second of music takes well under a millisecond to mix;
    // a whole second, even instrumented on a busy machine, means a loop
    // that the module's numbers steer.
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) std::abort();
  }
  return 0;
}
