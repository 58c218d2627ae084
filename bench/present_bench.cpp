// The cost of showing one frame: the back buffer uploaded once and copied to
// the window, without the wait for the frame cap. Under an X server (for
// instance xvfb-run) this includes the shared-memory transfer; with no
// display it runs on SDL's dummy video driver, memory copies alone.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/core/screen.h"
#include "platform/platform.h"
#include "platform/sdl/host_hooks.h"

namespace {

void BM_PresentUploadAndCopy(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 0);
  platform::startPlatform();
  const int32_t window =
      platform::initSprites() == 0
          ? 0
          : platform::openGameWindow(0, 0, 0, platform::ScreenWidth, platform::ScreenHeight,
                                     platform::WindowCaption | platform::WindowSysMenu,
                                     "Yuletrain - bench");
  if (window == 0) {
    state.SkipWithError("no window");
    platform::stopPlatform();
    return;
  }
  platform::openGameScreen(window, 0, 0, platform::ScreenWidth, platform::ScreenHeight);
  uint32_t* pixels = platform::framePixels();
  for (int i = 0; i < platform::ScreenWidth * platform::ScreenHeight; ++i)
    pixels[i] = uint32_t(i) * 2654435761u;
  for (auto _ : state) platform::showFrameOnly();
  state.SetBytesProcessed(int64_t(state.iterations()) * platform::ScreenWidth *
                          platform::ScreenHeight * 4);
  platform::stopPlatform();
}
BENCHMARK(BM_PresentUploadAndCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
