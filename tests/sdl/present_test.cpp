// The host's present on SDL's dummy video driver: the window must show the
// back buffer, whether the back buffer lives in the window's pixels or is
// copied into them, and the back buffer must outlive the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/screen.h"
#include "platform/platform.h"
#include "platform/sdl/host_hooks.h"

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
  ASSERT_EQ(openGameScreen(window, 0, 0, ScreenWidth, ScreenHeight), 1);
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
  if (before != nullptr)
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
}

// Every window pixel against the back buffer at `scale`, with the picture's
// corner at (left, top) and black around it: how many differ.
int32_t scaledPixelsDiffering(int32_t scale, int32_t left, int32_t top, int32_t width,
                              int32_t height) {
  int32_t differ = 0;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const int32_t fx = x - left, fy = y - top;
      const bool inside = fx >= 0 && fy >= 0 && fx < ScreenWidth * scale &&
                          fy < ScreenHeight * scale;
      const uint32_t expected = inside ? framePixel(fx / scale, fy / scale) : 0;
      differ += windowPixel(x, y) != expected;
    }
  return differ;
}

// Frames that change a little, a lot, and not at all: only changed rows are
// scaled again, and the window must still show every frame whole.
TEST(Present, AScaledWindowShowsEveryFrameWhole) {
  const char* before = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = before != nullptr ? before : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  for (int32_t scale : {2, 3}) {
    startPlatform();
    ASSERT_EQ(initSprites(), 1);
    setWindowScale(scale);
    const int32_t window = openGameWindow(0, 0, 0, ScreenWidth, ScreenHeight,
                                          WindowCaption | WindowSysMenu, "present test");
    ASSERT_NE(window, 0);
    ASSERT_EQ(openGameScreen(window, 0, 0, ScreenWidth, ScreenHeight), 1);
    const int32_t w = ScreenWidth * scale, h = ScreenHeight * scale;
    EXPECT_EQ(scaledPixelsDiffering(scale, 0, 0, w, h), 0) << "scale " << scale;
    uint32_t* pixels = framePixels();
    uint32_t value = 12345;
    auto next = [&value] { return value = value * 1103515245u + 12345u; };
    for (int32_t i = 0; i < ScreenWidth * ScreenHeight; ++i) pixels[i] = next() & 0xFFFFFF;
    showFrameOnly();
    EXPECT_EQ(scaledPixelsDiffering(scale, 0, 0, w, h), 0) << "scale " << scale << ", first";
    for (int32_t frame = 0; frame < 4; ++frame) {
      // A few single pixels anywhere, the first and last of rows among them.
      for (int32_t i = 0; i < 40; ++i) pixels[next() % (ScreenWidth * ScreenHeight)] ^= 0x10101;
      pixels[17 * ScreenWidth] ^= 0xFF;
      pixels[18 * ScreenWidth - 1] ^= 0xFF00;
      if (frame == 2) showFrameOnly();  // a frame with nothing changed
      showFrameOnly();
      EXPECT_EQ(scaledPixelsDiffering(scale, 0, 0, w, h), 0)
          << "scale " << scale << ", frame " << frame;
    }
    stopPlatform();
  }
  if (before != nullptr)
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
