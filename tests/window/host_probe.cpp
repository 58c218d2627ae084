// Drives the real SDL host through the game's platform calls and reports
// what the game would see, one line per change, for the window tests:
//   cursor <x> <y>        the cursor sample, from the window's outer corner
//   button <value>        GetAsyncKeyState of the left button, when not 0
//   escape-released       keyReleased(KeyEscape)
//   close                 pollWindowEvent returned the close request
// It quits after a close request or a let-go Escape, with code 0. With
// --fullscreen the window opens covering the display.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

using namespace platform;

int main(int argc, char** argv) {
  startPlatform();
  if (argc > 1 && std::strcmp(argv[1], "--fullscreen") == 0) setFullscreen(1);
  if (initSprites() == 0 || initKeyboard() == 0 || initMouse() == 0) {
    std::puts("no-display");
    stopPlatform();
    return 0;
  }
  const int32_t x = (desktopWidth() - ScreenWidth) >> 1;
  const int32_t y = (desktopHeight() - ScreenHeight) >> 1;
  const int32_t window = openGameWindow(0, x, y, ScreenWidth, ScreenHeight,
                                        WindowCaption | WindowSysMenu, "Yuletrain - probe");
  openGameScreen(window, 0, 0, ScreenWidth, ScreenHeight);
  setFrameCap(60);
  std::printf("ready %d %d\n", x, y);
  std::fflush(stdout);
  int32_t lastX = INT32_MIN, lastY = INT32_MIN;
  bool quit = false;
  while (!quit) {
    presentFrame();
    pollKeyboard();
    const int32_t cx = cursorX(), cy = cursorY();
    if (cx != lastX || cy != lastY) std::printf("cursor %d %d\n", cx, cy);
    lastX = cx;
    lastY = cy;
    if (const int16_t button = GetAsyncKeyState(VkLButton); button != 0)
      std::printf("button %d\n", button);
    if (pollWindowEvent() == WindowCloseEvent) {
      std::puts("close");
      quit = true;
    }
    if (keyReleased(KeyEscape) == 1) {
      std::puts("escape-released");
      quit = true;
    }
    std::fflush(stdout);
    sleepMs(1);
  }
  closeWindow(0);
  stopPlatform();
  return 0;
}
