// The host on SDL2: start-up checks, the window and its screen, frame pacing,
// the keyboard, the cursor and the window's messages.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/audio_device.h"
#include "platform/host_end.h"
#include "platform/host_hooks.h"
#include "platform/host_input.h"
#include "platform/host_keys.h"
#include "platform/host_x11.h"
#include "platform/platform.h"
#include "platform/screen.h"

namespace embedded {
extern const uint8_t snowmanIconBmp[];
extern const size_t snowmanIconBmpSize;
}  // namespace embedded

namespace platform {

namespace {

using host::KeySnapshot;
using host::Point;

// The icon's see-through background.
constexpr Uint8 IconKeyRed = 255, IconKeyGreen = 0, IconKeyBlue = 255;
// Fewer bits a pixel than this cannot show the game's colours.
constexpr int MinimumDepth = 15;
// Window messages the game has not taken by then are of no use to it.
constexpr int MessageBacklog = 64;

struct SdlClock {
  uint64_t now() { return SDL_GetPerformanceCounter(); }
  void sleepMicroseconds(uint64_t micro) {
    std::this_thread::sleep_for(std::chrono::microseconds(micro));
  }
};

struct ServerPointer {
  uint64_t askedAt = 0;
  bool answered = false;
  Point point{0, 0};
  Uint32 buttons = 0;
};

struct Host {
  bool video = false;
  SDL_Window* window = nullptr;
  SDL_Point screenCorner{0, 0};  // the back buffer's place in the client area
  bool screenOpen = false;
  bool closeRequested = false;
  KeySnapshot keys{};
  host::ReleaseTracker releases;
  host::ButtonLatch leftButton;
  host::FramePacer pacer;
  ServerPointer serverPointer;
  // The window's pixels while the back buffer lives in them.
  uint32_t* lentPixels = nullptr;
  PresentObserver presentObserver = nullptr;
};

Host state;

// Sees every event as SDL queues it. A close request is noted at once, so
// that it never waits in the queue behind other messages, and left-button
// presses are latched for GetAsyncKeyState however short they are.
int SDLCALL filterEvent(void*, SDL_Event* event) {
  switch (event->type) {
    case SDL_QUIT:
      state.closeRequested = true;
      return 0;
    case SDL_WINDOWEVENT:
      if (event->window.event == SDL_WINDOWEVENT_CLOSE) {
        state.closeRequested = true;
        return 0;
      }
      return 1;
    case SDL_MOUSEBUTTONDOWN:
      if (event->button.button == SDL_BUTTON_LEFT) state.leftButton.press();
      return 0;
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      return 0;
    default:
      return 1;
  }
}

// The input is read as state, not as events: left queued, these would only
// pile up in front of the messages the game takes one per frame.
void ignoreInputEvents() {
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_KEYDOWN, SDL_KEYUP, SDL_TEXTINPUT,
                      SDL_TEXTEDITING, SDL_KEYMAPCHANGED})
    SDL_EventState(type, SDL_IGNORE);
}

// A driver SDL falls back on by itself when there is no display is not a
// display; one that the environment asks for (tests) is accepted.
bool isRealDisplay(const char* driver) {
  if (driver == nullptr) return false;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  return requested != nullptr && SDL_strcasestr(requested, driver) != nullptr;
}

// One answer from the X server serves every question asked within a
// millisecond (cursorX, cursorY and the button of one pass): each answer is a
// round trip to the server, and the three then also agree with each other.
bool serverPointer(Point* p, Uint32* buttons) {
  ServerPointer& last = state.serverPointer;
  const uint64_t now = SDL_GetPerformanceCounter();
  if (!last.answered || now - last.askedAt > SDL_GetPerformanceFrequency() / 1000) {
    last.answered = host::queryServerPointer(state.window, &last.point.x, &last.point.y,
                                             &last.buttons);
    last.askedAt = now;
  }
  *p = last.point;
  *buttons = last.buttons;
  return last.answered;
}

Point clientOrigin() {
  Point p{0, 0};
  if (state.window != nullptr) SDL_GetWindowPosition(state.window, &p.x, &p.y);
  return p;
}

// The desktop position of the cursor. The X server is asked directly where
// it can be; otherwise SDL's global position, which is refreshed only by raw
// pointer input, is replaced inside the window by the window's own, which
// follows every move there.
Point globalCursor(Uint32* buttons) {
  Point p{0, 0};
  Uint32 mask = 0;
  if (!serverPointer(&p, &mask)) {
    if (state.window != nullptr && SDL_GetMouseFocus() == state.window) {
      mask = SDL_GetMouseState(&p.x, &p.y);
      const Point origin = clientOrigin();
      p = {origin.x + p.x, origin.y + p.y};
    } else {
      mask = SDL_GetGlobalMouseState(&p.x, &p.y);
    }
  }
  if (buttons != nullptr) *buttons = mask;
  return p;
}

Point cursor() {
  if (!state.video) return {0, 0};
  const Point global = globalCursor(nullptr);
  if (state.window == nullptr) return global;
  int top = 0, left = 0;
  if (SDL_GetWindowBordersSize(state.window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  return host::cursorFromOuterCorner(global, clientOrigin(), left, top);
}

void setWindowIcon(SDL_Window* window) {
  SDL_RWops* bytes = SDL_RWFromConstMem(embedded::snowmanIconBmp, int(embedded::snowmanIconBmpSize));
  SDL_Surface* icon = bytes != nullptr ? SDL_LoadBMP_RW(bytes, 1) : nullptr;
  if (icon == nullptr) return;
  SDL_SetColorKey(icon, SDL_TRUE, SDL_MapRGB(icon->format, IconKeyRed, IconKeyGreen, IconKeyBlue));
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// Takes the back buffer home from the window's pixels. Must run before SDL
// can free them: before the window closes and before SDL_GetWindowSurface,
// which frees a surface that SDL has given up.
void reclaimFrame() {
  if (state.lentPixels == nullptr) return;
  placeFramePixels(nullptr);
  state.lentPixels = nullptr;
}

// Window pixels laid out exactly as the back buffer is, at the client
// area's corner: the back buffer can live in them.
bool canLendTo(const SDL_Surface* surface) {
  const Uint32 format = surface->format->format;
  return (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) &&
         surface->w == ScreenWidth && surface->h == ScreenHeight &&
         surface->pitch == ScreenWidth * int(sizeof(uint32_t)) && !SDL_MUSTLOCK(surface) &&
         state.screenCorner.x == 0 && state.screenCorner.y == 0;
}

// Back buffer pixels (rows ScreenWidth apart) into window pixels of another
// layout (15 or 16 bits a pixel).
void convertRows(const uint32_t* from, int width, int height, Uint32 format, uint8_t* to,
                 int pitch) {
  SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, from,
                    ScreenWidth * int(sizeof(uint32_t)), format, to, pitch);
}

// Whether the window can show the game at all, said once on standard error
// when it cannot: a palette of 256 colours cannot.
bool showsColours(SDL_Window* window) {
  const int depth = host::windowDepth(window);
  if (depth == 0 || depth >= MinimumDepth) return true;
  std::fprintf(stderr, "%s: the screen has %d bits a pixel; the game needs %d or more\n",
               program_invocation_short_name, depth, MinimumDepth);
  return false;
}

// SDL lays out window pixels in shared memory only for the visuals it knows;
// for the others (10 bits a colour) its GL framebuffer takes the frame and
// the graphics driver converts it. SDL makes that choice once, at the first
// SDL_GetWindowSurface.
void chooseFramebuffer(SDL_Window* window) {
  if (SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_UNKNOWN)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
}

void closeScreen() {
  reclaimFrame();
  if (state.screenOpen) setScreenActive(false);
  state.screenOpen = false;
}

// Shows the back buffer in the window. The window's pixels live in memory
// shared with the X server; where their layout allows, the back buffer is
// drawn straight into them and a frame costs no copy at all (SDL waits for
// the server to finish reading them before it returns).
void showFrame() {
  releaseScreenTarget();
  if (!state.screenOpen) return;
  if (state.lentPixels != nullptr) {
    // SDL refuses the update once it has given the surface up (the window
    // changed size); its pixels stay until SDL_GetWindowSurface frees them.
    if (SDL_UpdateWindowSurface(state.window) == 0) return;
    reclaimFrame();
  }
  SDL_Surface* surface = SDL_GetWindowSurface(state.window);
  if (surface == nullptr) return;
  if (canLendTo(surface)) {
    state.lentPixels = static_cast<uint32_t*>(surface->pixels);
    placeFramePixels(state.lentPixels);
    SDL_UpdateWindowSurface(state.window);
    return;
  }
  // Otherwise one copy into the window's pixels.
  // Clipped to the window, should the back buffer not sit at its corner.
  const int left = std::max(0, state.screenCorner.x), top = std::max(0, state.screenCorner.y);
  const int right = std::min(surface->w, state.screenCorner.x + ScreenWidth);
  const int bottom = std::min(surface->h, state.screenCorner.y + ScreenHeight);
  if (left >= right || top >= bottom) return;
  const uint32_t* from = framePixels() + (top - state.screenCorner.y) * ScreenWidth +
                         (left - state.screenCorner.x);
  if (SDL_LockSurface(surface) != 0) return;
  auto* to = static_cast<uint8_t*>(surface->pixels) + top * surface->pitch +
             left * surface->format->BytesPerPixel;
  // The back buffer is 0x00RRGGBB, the layout X windows of 24 or 32 bits
  // use: a plain copy. Other depths get a conversion.
  if (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
      surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
    // Row by row: a window laid out like the back buffer lends it its
    // pixels above and never comes here.
    const size_t rowBytes = size_t(right - left) * sizeof(uint32_t);
    for (int row = top; row < bottom; ++row, from += ScreenWidth, to += surface->pitch)
      std::memcpy(to, from, rowBytes);
  } else {
    convertRows(from, right - left, bottom - top, surface->format->format, to, surface->pitch);
  }
  SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(state.window);
}

}  // namespace

// ---------------------------------------------------------------- services

void startPlatform() {
  const uint64_t counter = SDL_GetPerformanceCounter();
  seedRandom(uint32_t(counter ^ (counter >> 32)));
  // The game paces itself; waiting for the display as well would halve it.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // The screen is drawn in software; the window takes it straight through
  // shared memory, not through an OpenGL texture SDL would otherwise make.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The pointer is read from the server as state; a pointer captured at
  // each press would cost a round trip to the server for every press.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  // Signals are ours: they must end the game even while Xlib holds it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  host::catchEndSignals();
}

void stopPlatform() {
  closeWindow(0);
  resetSprites();
  closeAudioDevice();
  if (state.video) {
    host::settleDisplay();
    SDL_SetEventFilter(nullptr, nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  const PresentObserver observer = state.presentObserver;
  state = Host{};
  state.presentObserver = observer;
  SDL_Quit();
  host::forgetDisplayLost();
  // Last: a frozen server can hold any step above.
  host::releaseEndSignals();
}

int32_t initSprites() {
  if (state.video) return 1;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
  if (!isRealDisplay(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
  }
  ignoreInputEvents();
  SDL_SetEventFilter(filterEvent, nullptr);
  host::watchDisplay();
  state.video = true;
  return 1;
}

// Keyboard and cursor come with the display's connection.
int32_t initKeyboard() { return state.video ? 1 : 0; }
int32_t initMouse() { return state.video ? 1 : 0; }
// The 3D pass is drawn in software on the back buffer.
int32_t initSprites3D() { return state.video ? 1 : 0; }

int32_t initSound() { return openAudioDevice() ? 1 : 0; }

void showMessage(const char* caption, const char* text, int32_t flags) {
  const Uint32 icon = (flags & MessageIconError) != 0 ? SDL_MESSAGEBOX_ERROR
                                                        : SDL_MESSAGEBOX_INFORMATION;
  SDL_Window* owner = state.window != nullptr && SDL_GetKeyboardFocus() == state.window
                          ? state.window
                          : nullptr;
  if (SDL_ShowSimpleMessageBox(icon, caption, text, owner) != 0)
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

int32_t desktopWidth() {
  SDL_DisplayMode mode{};
  return state.video && SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.w : 0;
}

int32_t desktopHeight() {
  SDL_DisplayMode mode{};
  return state.video && SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.h : 0;
}

// ---------------------------------------------------------------- window

int32_t openGameWindow(int32_t number, int32_t x, int32_t y, int32_t width,
                       int32_t height, int32_t flags, const char* caption) {
  if (number != 0 || !state.video || state.window != nullptr || width <= 0 || height <= 0)
    return 0;
  Uint32 windowFlags = SDL_WINDOW_HIDDEN;
  if ((flags & WindowCaption) == 0) windowFlags |= SDL_WINDOW_BORDERLESS;
  // On X11 the first position SDL is given places the outer frame; the
  // window is never moved afterwards, as later moves place the client area.
  SDL_Window* window = SDL_CreateWindow(caption != nullptr ? caption : "", x, y, width, height,
                                        windowFlags);
  if (window == nullptr) return 0;
  if (!showsColours(window)) {
    SDL_DestroyWindow(window);
    return 0;
  }
  chooseFramebuffer(window);
  host::selectUsedEvents(window);
  setWindowIcon(window);
  if ((flags & WindowCaption) != 0) host::keepOnlyCloseBox(window);
  SDL_ShowWindow(window);
  state.window = window;
  return int32_t(SDL_GetWindowID(window));
}

int32_t openGameScreen(int32_t window, int32_t x, int32_t y, int32_t width,
                       int32_t height, int32_t, int32_t, int32_t) {
  if (state.window == nullptr || window != int32_t(SDL_GetWindowID(state.window))) return 0;
  if (width != ScreenWidth || height != ScreenHeight) return 0;
  reclaimFrame();
  if (SDL_GetWindowSurface(state.window) == nullptr) {
    // The game runs on without a screen; a window that stays black says why.
    std::fprintf(stderr, "%s: cannot draw into the window: %s\n", program_invocation_short_name,
                 SDL_GetError());
    return 0;
  }
  state.screenCorner = {x, y};
  std::memset(framePixels(), 0, sizeof(uint32_t) * ScreenWidth * ScreenHeight);
  if (!state.pacer.capped()) setFrameCap(60);
  state.screenOpen = true;
  setScreenActive(true);
  showFrame();
  return 1;
}

int32_t setFrameCap(int32_t fps) {
  return state.pacer.setCap(fps, SDL_GetPerformanceFrequency()) ? 1 : 0;
}

void presentFrame() {
  showFrame();
  SdlClock clock;
  const uint64_t end = state.pacer.wait(clock);
  if (state.presentObserver != nullptr) state.presentObserver(end);
}

// The software screen keeps the flag, so that tests can draw with no window.
int32_t screenActive() { return frameActive() ? 1 : 0; }

int32_t pollWindowEvent() {
  if (!state.video) return 0;
  SDL_PumpEvents();
  // A signal or a display gone from under the window asks for the same
  // orderly end as the close box.
  if (state.closeRequested || host::endSignalled() || host::displayLostNoted()) {
    state.closeRequested = false;
    return WindowCloseEvent;
  }
  SDL_Event event;
  if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return 0;
  // One message a pass is all the game takes: a backlog only grows.
  if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > MessageBacklog)
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  return int32_t(event.type);
}

int32_t displayLost() { return host::displayLostNoted() ? 1 : 0; }

void sleepMs(int32_t milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void closeWindow(int32_t number) {
  if (number != 0 || state.window == nullptr) return;
  closeScreen();
  SDL_DestroyWindow(state.window);
  state.window = nullptr;
  state.serverPointer = {};
}

// ---------------------------------------------------------------- input

int32_t pollKeyboard() {
  if (!state.video) return 0;
  SDL_PumpEvents();
  KeySnapshot keys{};
  switch (host::queryServerKeys(state.window, keys)) {
    case host::ServerKeys::Taken:
      state.keys = keys;
      return 1;
    case host::ServerKeys::Unfocused:
      return 0;
    case host::ServerKeys::NotServer:
      break;
  }
  // SDL forgets every key when the focus leaves: keep the last snapshot, or
  // a held Escape would read as let go.
  if (state.window == nullptr || SDL_GetKeyboardFocus() != state.window) return 0;
  int count = 0;
  const Uint8* held = SDL_GetKeyboardState(&count);
  state.keys = {};
  for (int code = 0; code < count; ++code)
    if (held[code] != 0) {
      const uint8_t key = host::directInputKey(SDL_Scancode(code));
      if (key != 0) state.keys[key] = 0x80;
    }
  return 1;
}

int32_t keyReleased(int32_t key) { return state.releases.released(state.keys, key); }

int32_t cursorX() { return cursor().x; }
int32_t cursorY() { return cursor().y; }

int16_t GetAsyncKeyState(int32_t virtualKey) {
  if (virtualKey != VkLButton || !state.video) return 0;
  // The server answers only after sending every event it made before, so
  // pumping after the question delivers the press event of any press the
  // answer shows: one press is never counted in two calls.
  Point p{0, 0};
  Uint32 buttons = 0;
  const bool fromServer = serverPointer(&p, &buttons);
  SDL_PumpEvents();
  if (!fromServer) globalCursor(&buttons);
  return state.leftButton.query((buttons & SDL_BUTTON_LMASK) != 0);
}

// ---------------------------------------------------------------- observers

void setPresentObserver(PresentObserver observer) { state.presentObserver = observer; }

void showFrameOnly() { showFrame(); }

uint32_t windowPixel(int32_t x, int32_t y) {
  if (state.window == nullptr || x < 0 || y < 0) return 0;
  SDL_Surface* surface = SDL_GetWindowSurface(state.window);
  if (surface == nullptr || x >= surface->w || y >= surface->h ||
      surface->format->BytesPerPixel != sizeof(uint32_t))
    return 0;
  const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
  return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

uint64_t counterFrequency() { return SDL_GetPerformanceFrequency(); }

}  // namespace platform
