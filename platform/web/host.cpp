// The host in a browser: the window is a canvas on the page, frames are
// paced by the page's animation frames, and the input is the page's
// keyboard, pointer and touch. The page's side is host.js.
#include <emscripten.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/audio_mixer.h"
#include "platform/core/host_parts.h"
#include "platform/core/key_numbers.h"
#include "platform/core/keyboard.h"
#include "platform/core/picture_layout.h"
#include "platform/core/screen.h"
#include "platform/core/seed_text.h"
#include "platform/platform.h"
#include "platform/web/audio.h"
#include "platform/web/host_js.h"

namespace platform {

namespace {

using host::KeySnapshot;
using host::Point;

// The game measures the cursor from a desktop window's outer corner, frame
// and title bar included. A page has no frame, so it adds the one a plain
// window manager gives the desktop's window (openbox: one pixel at the left,
// 20 above), and the touch boxes sit where a desktop player finds them.
constexpr Point WindowFrame{1, 20};
constexpr int32_t WindowHandle = 1;
// Key events a frame takes at most, as the page keeps them.
constexpr size_t MostKeyEvents = 256;

struct Host {
  bool page = false;
  bool window = false;
  bool screenOpen = false;
  int32_t fps = 0;
  host::ButtonLatch leftButton;
  // The pointer as the page last told it, once a frame.
  Point cursor{0, 0};
  bool buttonDown = false;
  std::vector<uint8_t> rgba;
  // After this many presented frames the game stops where it stands (0: never).
  int64_t frameLimit = 0;
  int64_t presented = 0;
};

Host state;

// A query parameter as text; empty when not given.
std::string queryText(const char* name) {
  std::unique_ptr<char, decltype(&std::free)> text(yule_queryText(name), &std::free);
  return text ? std::string(text.get()) : std::string();
}

// The keys the game answers; every other key stays the browser's.
constexpr std::array GameKeys{KeyEscape, KeyP, KeyPause, KeyM, KeyF11};

void teachKeys() {
  for (const host::WebKey& k : host::webKeys()) yule_setKeyNumber(k.code, k.key);
  for (const int32_t key : GameKeys) yule_claimKey(key);
}

// The back buffer, 0x00RRGGBB, as the canvas takes it: bytes R, G, B, A.
void showFrame() {
  releaseScreenTarget();
  if (!state.screenOpen) return;
  const size_t count = size_t(ScreenWidth) * ScreenHeight;
  state.rgba.resize(count * 4);
  const uint32_t* from = framePixels();
  uint32_t* to = reinterpret_cast<uint32_t*>(state.rgba.data());
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = from[i];
    to[i] = 0xFF000000u | (p & 0x0000FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
  }
  yule_showPixels(state.rgba.data(), ScreenWidth, ScreenHeight);
}

// The page hears the pointer only while the game waits for its frame, so
// one look a frame sees all a fresh read would.
void takePointer() {
  if (!state.page) return;
  int32_t xyButton[3] = {0, 0, 0};
  yule_takePointer(xyButton);
  state.cursor = {xyButton[0] + WindowFrame.x, xyButton[1] + WindowFrame.y};
  state.buttonDown = (xyButton[2] & 1) != 0;
  if ((xyButton[2] & 2) != 0) state.leftButton.press();
}

}  // namespace

// ---------------------------------------------------------------- services

void startPlatform() {
  state = Host{};
  host::keyboard() = host::Keyboard{};
  host::hostParts().cursor = [] { return state.cursor; };
  state.page = yule_hasPage() != 0;
  // seed=<n> in the page's address replays the same obstacles and
  // presents, as YULETRAIN_SEED does on the desktop (and here under Node).
  const std::string seed = queryText("seed");
  const uint64_t micro = uint64_t(emscripten_get_now() * 1000.0);
  seedRandom(host::seedFromText(state.page ? seed.c_str() : std::getenv("YULETRAIN_SEED"))
                 .value_or(uint32_t(micro ^ (micro >> 32))));
  // frames=<n> stops the game after its n-th frame, leaving that picture.
  const std::string frames = queryText("frames");
  if (const auto limit = host::seedFromText(frames.empty() ? nullptr : frames.c_str()))
    state.frameLimit = int64_t(*limit);
  if (state.page) teachKeys();
}

int32_t stopPlatform() {
  closeWindow(0);
  resetSprites();
  closeSound();
  resetAudio();
  const bool page = state.page;
  state = Host{};
  host::keyboard() = host::Keyboard{};
  if (page) yule_gameEnded();
  return 1;  // a page saves at once
}

// The canvas, the keyboard and the pointer come with the page; drawing and
// the 3D pass are the shared software ones.
int32_t initSprites() { return 1; }
int32_t initKeyboard() { return 1; }
int32_t initMouse() { return 1; }
int32_t initSprites3D() { return 1; }

void showMessage(const char* caption, const char* text, int32_t) {
  if (caption == nullptr) caption = "";
  if (text == nullptr) text = "";
  if (state.page)
    yule_showMessage(caption, text);
  else
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

// The page is the desktop: the window goes to its corner.
int32_t desktopWidth() { return ScreenWidth; }
int32_t desktopHeight() { return ScreenHeight; }

// ---------------------------------------------------------------- window

int32_t openGameWindow(int32_t number, int32_t, int32_t, int32_t width, int32_t height, int32_t,
                       const char* caption) {
  if (number != 0 || state.window || width <= 0 || height <= 0) return 0;
  if (state.page && yule_openCanvas(width, height) == 0) return 0;
  state.window = true;
  setWindowCaption(caption);
  return WindowHandle;
}

int32_t openGameScreen(int32_t window, int32_t, int32_t, int32_t width, int32_t height) {
  if (!state.window || window != WindowHandle) return 0;
  if (width != ScreenWidth || height != ScreenHeight) return 0;
  startBackBuffer();
  if (state.fps == 0) setFrameCap(60);
  state.screenOpen = true;
  showFrame();
  return 1;
}

int32_t setFrameCap(int32_t fps) {
  if (fps <= 0) return 0;
  state.fps = fps;
  return 1;
}

void presentFrame() {
  showFrame();
  ++state.presented;
  if (state.page) yule_framePresented(int32_t(state.presented));
  // The picture stays as it is; the page goes on without the game.
  while (state.frameLimit > 0 && state.presented >= state.frameLimit && state.page)
    yule_waitForFrame(0);
  yule_waitForFrame(state.fps);
  takePointer();
}

// A page is closed by the browser, not asked: no request ever comes.
int32_t pollWindowEvent() { return 0; }

int32_t displayLost() { return 0; }

// The wait in presentFrame gives the browser its turn; a sleep here would
// only hold it up.
void sleepMs(int32_t) {}

void closeWindow(int32_t number) {
  if (number != 0 || !state.window) return;
  if (state.screenOpen) setScreenActive(false);
  state.screenOpen = false;
  state.window = false;
  if (state.page) yule_closeCanvas();
}

void setWindowCaption(const char* caption) {
  if (state.window && caption != nullptr && state.page) yule_setCaption(caption);
}

// ---------------------------------------------------------------- desktop

// The page scales the canvas to the browser's window by itself.
int32_t fittingScale() { return 1; }
void setWindowScale(int32_t) {}

// The page covers the screen through the browser's Fullscreen API, which
// answers only inside a player's key or touch: the page's own handlers
// (F11, Alt+Enter, the touch control) ask for it there, and neither a kept
// setting nor the game's later frame can.
void setFullscreen(int32_t) {}

int32_t fullscreen() { return state.page ? yule_isFullscreen() : 0; }

// ---------------------------------------------------------------- input

int32_t pollKeyboard() {
  if (!state.page) return 0;
  KeySnapshot held{};
  std::array<uint16_t, MostKeyEvents> events{};
  int32_t count = 0;
  const bool focused = yule_readKeys(held.data(), events.data(), int32_t(events.size()), &count) !=
                       0;
  for (int32_t i = 0; i < count; ++i)
    host::keyboard().told(events[size_t(i)] & 0xFF, events[size_t(i)] >= 256);
  // Without the focus the last snapshot stays, as on the desktop.
  if (!focused) return 0;
  for (uint8_t& key : held) key = key != 0 ? 0x80 : 0;
  host::keyboard().take(held);
  return 1;
}

int16_t GetAsyncKeyState(int32_t virtualKey) {
  if (virtualKey != VkLButton || !state.page) return 0;
  return state.leftButton.query(state.buttonDown);
}

// ---------------------------------------------------------------- replays

std::string replayToWatch() {
  int32_t size = 0;
  std::unique_ptr<uint8_t, decltype(&std::free)> bytes(yule_takeWatchedReplay(&size), &std::free);
  return bytes ? std::string(reinterpret_cast<const char*>(bytes.get()), size_t(size))
               : std::string();
}

}  // namespace platform
