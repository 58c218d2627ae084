// What a second of the carol costs to render, timed the same way natively
// and in WebAssembly: a warm-up long enough for a browser's engine to have
// compiled the hot code with its optimizing tier, then runs of whole seconds
// of music, each at least a quarter of a second long, and their median.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "media/assets.h"
#include "platform/core/jcalg1.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// Node tells the process's processor time; a page has none to tell, and
// its wall clock stands in.
EM_JS(double, yule_processorMicroseconds, (), {
  if (typeof process != = 'undefined' && process.cpuUsage) {
    const u = process.cpuUsage();
    return u.user + u.system;
  }
  return performance.now() * 1000;
});
#else
#include <ctime>
#endif

namespace bench {

inline constexpr int32_t MusicRate = 44100;
// The block a device or the page's worklet asks for at a time.
inline constexpr int32_t MusicBlock = 1024;

inline std::vector<uint8_t> carol() {
  std::vector<uint8_t> m(embedded::packedSoundtrackSize * 16);
  const int32_t n = jcalg1::unpack(embedded::packedSoundtrack, embedded::packedSoundtrackSize,
                                   m.data(), m.size());
  m.resize(size_t(std::max(n, 0)));
  return m;
}

inline double processorMicroseconds() {
#ifdef __EMSCRIPTEN__
  return yule_processorMicroseconds();
#else
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
#endif
}

// Microseconds a second of music, by the processor's clock and the wall's.
struct Cost {
  double processor = 0, wall = 0;
};

// Each of `players` renders the next second of music when called; the song
// loops, so every second is music. After the warm-up they take turns, a run
// each, `runs` times, so that a machine busy with other work weighs on each
// alike; each gets the medians of its runs.
template <size_t N>
std::array<Cost, N> costsOfASecond(const std::array<std::function<void()>, N>& players,
                                   int32_t runs = 9) {
  using Clock = std::chrono::steady_clock;
  const auto wallSince = [](Clock::time_point t) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t).count();
  };
  for (const auto& renderSecond : players)
    for (const Clock::time_point warm = Clock::now(); wallSince(warm) < 1e6;) renderSecond();
  std::array<std::vector<double>, N> processor, wall;
  for (int32_t run = 0; run < runs; ++run)
    for (size_t p = 0; p < N; ++p) {
      const Clock::time_point start = Clock::now();
      const double cpu = processorMicroseconds();
      int32_t seconds = 0;
      do {
        players[p]();
        ++seconds;
      } while (wallSince(start) < 2e5);
      processor[p].push_back((processorMicroseconds() - cpu) / seconds);
      wall[p].push_back(wallSince(start) / seconds);
    }
  const auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::array<Cost, N> costs{};
  for (size_t p = 0; p < N; ++p) costs[p] = {median(processor[p]), median(wall[p])};
  return costs;
}

}  // namespace bench
