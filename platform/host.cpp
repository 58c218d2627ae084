// STAND-IN: replaced by the SDL host.
#include "platform/platform.h"
namespace platform {
void startPlatform() {}
void stopPlatform() {}
int32_t initSprites() { return 0; }
int32_t initKeyboard() { return 0; }
int32_t initMouse() { return 0; }
int32_t initSprites3D() { return 0; }
int32_t initSound() { return 0; }
void showMessage(const char*, const char*, int32_t) {}
int32_t desktopWidth() { return 0; }
int32_t desktopHeight() { return 0; }
int32_t openGameWindow(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const char*) { return 0; }
int32_t openGameScreen(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t setFrameCap(int32_t) { return 0; }
void presentFrame() {}
int32_t screenActive() { return 0; }
int32_t pollWindowEvent() { return 0; }
void sleepMs(int32_t) {}
void closeWindow(int32_t) {}
int32_t pollKeyboard() { return 0; }
int32_t keyReleased(int32_t) { return 0; }
int32_t cursorX() { return 0; }
int32_t cursorY() { return 0; }
int16_t GetAsyncKeyState(int32_t) { return 0; }
}  // namespace platform
