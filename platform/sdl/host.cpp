// The host on SDL2: start-up checks, the window and its screen, frame pacing,
// the keyboard, the cursor and the window's messages.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/frame_pacer.h"
#include "platform/core/host_parts.h"
#include "platform/core/keyboard.h"
#include "platform/core/picture_layout.h"
#include "platform/core/screen.h"
#include "platform/core/seed_text.h"
#include "platform/platform.h"
#include "platform/sdl/audio_device.h"
#include "platform/sdl/best_store.h"
#include "platform/sdl/host_end.h"
#include "platform/sdl/host_hooks.h"
#include "platform/sdl/host_keys.h"
#include "platform/sdl/host_x11.h"
#include "platform/sdl/scale.h"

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

constexpr int32_t MaxWindowScale = 8;
// What a window manager's frame takes around the client area at a desktop
// scale of 1, a little more than most: only the fitting scale needs it,
// before the window (and so its true frame) exists.
constexpr Point FrameAllowance{8, 40};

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
  host::ButtonLatch leftButton;
  host::FramePacer pacer;
  ServerPointer serverPointer;
  // The window's pixels while the back buffer lives in them.
  uint32_t* lentPixels = nullptr;
  PresentObserver presentObserver = nullptr;
  int32_t windowScale = 1;
  bool fullscreen = false;
  // Where the last frame was shown in the client area.
  host::PictureLayout picture{1, {0, 0}};
  // The frame's left width and top height, as last seen in a window: a
  // fullscreen window has none, but the cursor is still measured with it.
  Point windowFrame{0, 0};
  // The window's pixels the picture went to last, to know a new surface
  // (whose borders must be made black) when SDL makes one.
  const SDL_Surface* shownSurface = nullptr;
  int shownWidth = 0, shownHeight = 0;
  // The back buffer as the window's pixels show it now, so that a frame
  // scales only what changed; stale after `repaint` is set.
  std::vector<uint32_t> shownFrame;
  bool repaint = true;
  std::vector<uint32_t> converted;  // the scaled picture, for other pixel formats
};

Host state;

// Sees every event as SDL queues it. A close request is noted at once, so
// that it never waits in the queue behind other messages; left-button
// presses are latched for GetAsyncKeyState and keys told to the keyboard,
// however short they are.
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
      // SDL makes new pixels for the new size, which may lie where the old
      // ones did.
      if (event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED) state.shownSurface = nullptr;
      if (event->window.event == SDL_WINDOWEVENT_EXPOSED) state.repaint = true;
      return 1;
    case SDL_MOUSEBUTTONDOWN:
      if (event->button.button == SDL_BUTTON_LEFT) state.leftButton.press();
      return 0;
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      return 0;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (event->key.repeat == 0)
        host::keyboard().told(host::directInputKey(event->key.keysym.scancode),
                              event->type == SDL_KEYDOWN);
      return 0;
    default:
      return 1;
  }
}

// The input is read as state, not as events: left queued, these would only
// pile up in front of the messages the game takes one per frame. Keys are
// seen by the filter, which tells the keyboard and drops them.
void ignoreInputEvents() {
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_TEXTINPUT, SDL_TEXTEDITING, SDL_KEYMAPCHANGED})
    SDL_EventState(type, SDL_IGNORE);
}

// A driver SDL falls back on by itself when there is no display is not a
// display; one that the environment asks for (tests) is accepted.
bool isRealDisplay(const char* driver) {
  if (driver == nullptr) return false;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  if (requested == nullptr) return false;
  // Asked in any case, maybe in a list ("x11,dummy"); SDL's names are lower case.
  std::string asked(requested);
  std::transform(asked.begin(), asked.end(), asked.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return asked.find(driver) != std::string::npos;
}

// One answer from the X server serves every question asked within a
// millisecond (cursorX, cursorY and the button of one pass): each answer is a
// round trip to the server, and the three then also agree with each other.
bool serverPointer(Point* p, Uint32* buttons) {
  ServerPointer& last = state.serverPointer;
  const uint64_t now = SDL_GetPerformanceCounter();
  if (!last.answered || now - last.askedAt > SDL_GetPerformanceFrequency() / 1000) {
    last.answered =
        host::queryServerPointer(state.window, &last.point.x, &last.point.y, &last.buttons);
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

bool coversDisplay() {
  return state.window != nullptr && (SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// The frame as a scale-1 window of this window manager has it.
Point windowFrame() {
  if (coversDisplay()) return state.windowFrame;
  int top = 0, left = 0;
  if (SDL_GetWindowBordersSize(state.window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  // Zeros also while a window comes back from fullscreen, before the
  // manager has framed it again: the frame it had stands in.
  if (top != 0 || left != 0) state.windowFrame = {left, top};
  return state.windowFrame;
}

Point cursor() {
  if (!state.video) return {0, 0};
  const Point global = globalCursor(nullptr);
  if (state.window == nullptr) return global;
  const Point origin = clientOrigin();
  return host::gameCursor({global.x - origin.x, global.y - origin.y}, state.picture, windowFrame());
}

// A window manager frames a new window a moment after it shows. Without
// one there is no frame to wait for, hence the bound.
void waitForFrame() {
  constexpr Uint64 LongestWaitMs = 300;
  const Uint64 end = SDL_GetTicks64() + LongestWaitMs;
  for (;;) {
    SDL_PumpEvents();
    const Point frame = windowFrame();
    if (frame.x != 0 || frame.y != 0 || SDL_GetTicks64() >= end) return;
    SDL_Delay(5);
  }
}

void setWindowIcon(SDL_Window* window) {
  SDL_RWops* bytes =
      SDL_RWFromConstMem(embedded::snowmanIconBmp, int(embedded::snowmanIconBmpSize));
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
         state.picture.scale == 1 && state.picture.corner.x == 0 && state.picture.corner.y == 0;
}

// Places the picture in the window's pixels: the window's own scale, or in
// fullscreen the largest that fits. Pixels SDL has just made get black
// first, for the borders around the picture.
void placePicture(SDL_Surface* surface) {
  const int32_t largest = coversDisplay() ? INT32_MAX : state.windowScale;
  const host::PictureLayout before = state.picture;
  state.picture = host::pictureLayout(surface->w, surface->h, largest);
  state.picture.corner.x += state.screenCorner.x * state.picture.scale;
  state.picture.corner.y += state.screenCorner.y * state.picture.scale;
  if (surface == state.shownSurface && surface->w == state.shownWidth &&
      surface->h == state.shownHeight && before.scale == state.picture.scale &&
      before.corner.x == state.picture.corner.x && before.corner.y == state.picture.corner.y)
    return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  state.repaint = true;
  state.shownSurface = surface;
  state.shownWidth = surface->w;
  state.shownHeight = surface->h;
}

// Back buffer pixels (rows `stride` pixels apart) into window pixels of
// another layout (15 or 16 bits a pixel).
void convertRows(const uint32_t* from, int stride, int width, int height, Uint32 format,
                 uint8_t* to, int pitch) {
  SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, from, stride * int(sizeof(uint32_t)),
                    format, to, pitch);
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

// Scales the rows of the back buffer that changed since the last frame (all
// of them after a repaint) into the window's pixels, each from its first to
// its last changed pixel: most of the title screen stands still, and the
// window's pixels cost more to write than the back buffer to compare.
// Returns the rectangle of window pixels written; empty when none.
SDL_Rect copyChangedRows(const uint32_t* from, int32_t left, int32_t top, int32_t width,
                         int32_t height, uint8_t* to, int pitch) {
  const int32_t scale = state.picture.scale;
  state.shownFrame.resize(size_t(ScreenWidth) * ScreenHeight);
  uint32_t* shown = state.shownFrame.data() + top * ScreenWidth + left;
  if (state.repaint) {
    scaleNearest(from, ScreenWidth, width, height, scale, reinterpret_cast<uint32_t*>(to),
                 size_t(pitch));
    for (int32_t row = 0; row < height; ++row)
      std::memcpy(shown + row * ScreenWidth, from + row * ScreenWidth, size_t(width) * 4);
    state.repaint = false;
    return {0, 0, width * scale, height * scale};
  }
  int32_t firstRow = height, endRow = 0;
  for (int32_t row = 0; row < height; ++row, from += ScreenWidth, shown += ScreenWidth) {
    int32_t first = 0, end = 0;
    if (!changedRun(from, shown, width, first, end)) continue;
    uint8_t* place = to + size_t(row) * size_t(scale) * size_t(pitch) +
                     size_t(first) * size_t(scale) * sizeof(uint32_t);
    scaleNearest(from + first, ScreenWidth, end - first, 1, scale,
                 reinterpret_cast<uint32_t*>(place), size_t(pitch));
    std::memcpy(shown + first, from + first, size_t(end - first) * sizeof(uint32_t));
    firstRow = std::min(firstRow, row);
    endRow = row + 1;
  }
  if (firstRow >= endRow) return {0, 0, 0, 0};
  return {0, firstRow * scale, width * scale, (endRow - firstRow) * scale};
}

// Copies the picture, scaled, into the window's pixels, clipped to them.
// Returns the rectangle of the window's pixels that changed.
SDL_Rect copyScaled(SDL_Surface* surface) {
  const int32_t scale = state.picture.scale;
  const Point corner = state.picture.corner;
  // The source pixels whose squares lie wholly inside the window's pixels.
  const int32_t left = corner.x >= 0 ? 0 : (-corner.x + scale - 1) / scale;
  const int32_t top = corner.y >= 0 ? 0 : (-corner.y + scale - 1) / scale;
  const int32_t right = std::min(ScreenWidth, (surface->w - corner.x) / scale);
  const int32_t bottom = std::min(ScreenHeight, (surface->h - corner.y) / scale);
  if (left >= right || top >= bottom) return {0, 0, 0, 0};
  const uint32_t* from = framePixels() + top * ScreenWidth + left;
  const int32_t width = right - left, height = bottom - top;
  if (SDL_LockSurface(surface) != 0) return {0, 0, 0, 0};
  const Point place{corner.x + left * scale, corner.y + top * scale};
  auto* to = static_cast<uint8_t*>(surface->pixels) + place.y * surface->pitch +
             place.x * surface->format->BytesPerPixel;
  SDL_Rect changed{place.x, place.y, width * scale, height * scale};
  // The back buffer is 0x00RRGGBB, the layout X windows of 24 or 32 bits
  // use: scaled straight in. Other depths get a conversion after scaling.
  const Uint32 format = surface->format->format;
  if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
    const SDL_Rect rows = copyChangedRows(from, left, top, width, height, to, surface->pitch);
    changed = {place.x + rows.x, place.y + rows.y, rows.w, rows.h};
  } else if (scale == 1) {
    convertRows(from, ScreenWidth, width, height, format, to, surface->pitch);
  } else {
    const int32_t wide = width * scale, high = height * scale;
    state.converted.resize(size_t(wide) * size_t(high));
    scaleNearest(from, ScreenWidth, width, height, scale, state.converted.data(),
                 size_t(wide) * sizeof(uint32_t));
    convertRows(state.converted.data(), wide, wide, high, format, to, surface->pitch);
  }
  SDL_UnlockSurface(surface);
  return changed;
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
  placePicture(surface);
  if (canLendTo(surface)) {
    state.lentPixels = static_cast<uint32_t*>(surface->pixels);
    placeFramePixels(state.lentPixels);
    SDL_UpdateWindowSurface(state.window);
    return;
  }
  // After a repaint the borders around the picture go too.
  const bool whole = state.repaint;
  const SDL_Rect changed = copyScaled(surface);
  if (whole)
    SDL_UpdateWindowSurface(state.window);
  else if (changed.w > 0 && changed.h > 0)
    SDL_UpdateWindowSurfaceRects(state.window, &changed, 1);
}

}  // namespace

// ---------------------------------------------------------------- services

void startPlatform() {
  // A fixed seed replays the same obstacles and presents, for screenshots
  // and bug reports; left unset, every game differs.
  const uint64_t counter = SDL_GetPerformanceCounter();
  seedRandom(host::seedFromText(std::getenv("YULETRAIN_SEED"))
                 .value_or(uint32_t(counter ^ (counter >> 32))));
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
  host::hostParts().cursor = cursor;
}

int32_t stopPlatform() {
  closeWindow(0);
  best::saveWhatWaits();
  const bool saved = host::finishSavesBeforeTheEnd();
  resetSprites();
  // SDL's own end destroys what windows are left and closes the display,
  // asking the server on the way: not of a display already lost. The
  // process ends next, and the server forgets its windows with it.
  const bool lost = host::displayLostNoted();
  if (lost)
    leaveAudioDevice();
  else
    closeAudioDevice();
  if (state.video && !lost) {
    host::settleDisplay();
    SDL_SetEventFilter(nullptr, nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  const PresentObserver observer = state.presentObserver;
  state = Host{};
  state.presentObserver = observer;
  host::keyboard() = host::Keyboard{};
  if (!lost) SDL_Quit();
  host::forgetDisplayLost();
  // Last: a frozen server can hold any step above.
  host::releaseEndSignals();
  return saved ? 1 : 0;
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
  SDL_Window* owner =
      state.window != nullptr && SDL_GetKeyboardFocus() == state.window ? state.window : nullptr;
  if (owner != nullptr) {
    if (SDL_ShowSimpleMessageBox(icon, caption, text, owner) != 0)
      std::fprintf(stderr, "%s: %s\n", caption, text);
    return;
  }
  // With no window of ours, the box lives in a process that a signal can
  // end with all it started; the line then says what the box said.
  if (!host::runAlone([&] { return SDL_ShowSimpleMessageBox(icon, caption, text, nullptr) == 0; }))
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

int32_t openGameWindow(int32_t number, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t flags, const char* caption) {
  if (number != 0 || !state.video || state.window != nullptr || width <= 0 || height <= 0) return 0;
  Uint32 windowFlags = SDL_WINDOW_HIDDEN;
  if ((flags & WindowCaption) == 0) windowFlags |= SDL_WINDOW_BORDERLESS;
  // On X11 the first position SDL is given places the outer frame; the
  // window is never moved afterwards, as later moves place the client area.
  SDL_Window* window = SDL_CreateWindow(caption != nullptr ? caption : "", x, y,
                                        width * state.windowScale, height * state.windowScale,
                                        windowFlags);
  if (window == nullptr) return 0;
  if (!showsColours(window)) {
    SDL_DestroyWindow(window);
    return 0;
  }
  chooseFramebuffer(window);
  host::selectUsedEvents(window);
  host::watchServerKeys(window);
  setWindowIcon(window);
  if ((flags & WindowCaption) != 0) host::keepOnlyCloseBox(window);
  SDL_ShowWindow(window);
  state.window = window;
  // Shown in a window first even when it is to cover the display: the
  // cursor is measured with the frame the window manager gives a window.
  if (state.fullscreen) {
    waitForFrame();
    setFullscreen(1);
  }
  return int32_t(SDL_GetWindowID(window));
}

int32_t openGameScreen(int32_t window, int32_t x, int32_t y, int32_t width, int32_t height) {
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
  startBackBuffer();
  if (!state.pacer.capped()) setFrameCap(60);
  state.screenOpen = true;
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
  // SDL hides a window before destroying it and waits, without end, for the
  // server to say it is unmapped, which a window another client destroyed
  // never says: a window that is gone is left to the server.
  if (!host::displayLostNoted()) host::checkWindowThere(state.window);
  host::stopWatchingServerKeys();
  if (!host::displayLostNoted()) SDL_DestroyWindow(state.window);
  state.window = nullptr;
  state.serverPointer = {};
  state.shownSurface = nullptr;
  state.windowFrame = {0, 0};
}

void setWindowCaption(const char* caption) {
  if (state.window != nullptr && caption != nullptr) SDL_SetWindowTitle(state.window, caption);
}

// ---------------------------------------------------------------- desktop

int32_t fittingScale() {
  if (!state.video) return 1;
  const int32_t factor = host::desktopScaleFactor();
  SDL_Rect work{};
  if (SDL_GetDisplayUsableBounds(0, &work) != 0 || work.w <= 0 || work.h <= 0)
    return std::clamp(factor, 1, MaxWindowScale);
  return host::fittingScale(work.w, work.h, {FrameAllowance.x * factor, FrameAllowance.y * factor},
                            MaxWindowScale);
}

void setWindowScale(int32_t scale) {
  if (scale >= 1 && scale <= MaxWindowScale) state.windowScale = scale;
}

void setFullscreen(int32_t on) {
  state.fullscreen = on != 0;
  if (state.window == nullptr) return;
  windowFrame();  // the frame as the window has it now, before it goes
  // SDL may give up the window's pixels on the way.
  reclaimFrame();
  SDL_SetWindowFullscreen(state.window, state.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

int32_t fullscreen() { return state.fullscreen ? 1 : 0; }

// ---------------------------------------------------------------- input

int32_t pollKeyboard() {
  if (!state.video) return 0;
  // What the keyboard is told comes before the snapshot, which is then
  // taken after all of it.
  SDL_PumpEvents();
  host::tellServerKeys(host::keyboard());
  KeySnapshot keys{};
  switch (host::queryServerKeys(state.window, keys)) {
    case host::ServerKeys::Taken:
      host::keyboard().take(keys);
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
  keys = {};
  for (int code = 0; code < count; ++code)
    if (held[code] != 0) {
      const uint8_t key = host::directInputKey(SDL_Scancode(code));
      if (key != 0) keys[key] = 0x80;
    }
  host::keyboard().take(keys);
  return 1;
}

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
