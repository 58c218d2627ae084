// The host's present on SDL's dummy video driver: the window must show the
// back buffer, whether the back buffer lives in the window's pixels or is
// copied into them, and the back buffer must outlive the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/host_hooks.h"
#include "platform/platform.h"
#include "platform/screen.h"

namespace {

using namespace platform;

int32_t pixelsDifferingFromWindow() {
  int32_t differ = 0;
  for (int32_t y = 0; y < ScreenHeight; ++y)
    for (int32_t x = 0; x < ScreenWidth; ++x) differ += windowPixel(x, y) != framePixel(x, y);
  return differ;
}

TEST(Present, TheWindowShowsTheBackBufferWhichOutlivesIt) {
  const char* before = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = before != nullptr ? before : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  startPlatform();
  ASSERT_EQ(initSprites(), 1);
  const int32_t window = openGameWindow(0, 0, 0, ScreenWidth, ScreenHeight,
                                        WindowCaption | WindowSysMenu, "present test");
  ASSERT_NE(window, 0);
  ASSERT_EQ(openGameScreen(window, 0, 0, ScreenWidth, ScreenHeight, 0, 0, 0), 1);
  EXPECT_EQ(pixelsDifferingFromWindow(), 0);  // both black

  uint32_t* pixels = framePixels();
  for (int32_t i = 0; i < ScreenWidth * ScreenHeight; ++i)
    pixels[i] = (uint32_t(i) * 2654435761u) & 0xFFFFFF;
  showFrameOnly();
  EXPECT_EQ(pixelsDifferingFromWindow(), 0);
  EXPECT_EQ(windowPixel(639, 399), (uint32_t(639 + 399 * 640) * 2654435761u) & 0xFFFFFF);

  // A frame drawn through the platform's own calls, shown by a full present.
  clearFrame(10, 20, 30);
  presentFrame();
  EXPECT_EQ(pixelsDifferingFromWindow(), 0);
  EXPECT_EQ(windowPixel(320, 200), 0x0A141Eu);

  // The last frame stays in the back buffer once the window is gone, and the
  // back buffer can still be drawn on.
  closeWindow(0);
  EXPECT_EQ(framePixel(0, 0), 0x0A141Eu);
  EXPECT_EQ(framePixel(639, 399), 0x0A141Eu);
  setScreenActive(true);
  clearFrame(1, 2, 3);
  EXPECT_EQ(framePixel(639, 399), 0x010203u);
  setScreenActive(false);
  stopPlatform();
  if (before != nullptr) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
