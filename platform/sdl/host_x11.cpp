#include "platform/sdl/host_x11.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/extensions/XInput2.h>
#endif

#include <cstdio>
#include <cstdlib>

#include "platform/core/screen.h"
#include "platform/sdl/audio_device.h"
#include "platform/sdl/host_end.h"

#include "platform/core/desktop_factor.h"
#include "platform/core/key_numbers.h"

namespace platform::host {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

using QueryPointer = Bool (*)(Display*, Window, Window*, Window*, int*, int*, int*, int*,
                              unsigned int*);
using InternAtom = Atom (*)(Display*, const char*, Bool);
using ChangeProperty = int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
using OpenDisplay = Display* (*)(const char*);
using CloseDisplay = int (*)(Display*);
using ResourceString = char* (*)(Display*);
using SelectInput = int (*)(Display*, Window, long);
using SelectExtensionEvents = int (*)(Display*, Window, XIEventMask*, int);
using GetWindowAttributes = Status (*)(Display*, Window, XWindowAttributes*);
using GetInputFocus = int (*)(Display*, Window*, int*);
using QueryKeymap = int (*)(Display*, char[32]);
using ErrorHandler = int (*)(Display*, XErrorEvent*);
using IOErrorHandler = int (*)(Display*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
using GetErrorText = int (*)(Display*, int, char*, int);
using Sync = int (*)(Display*, Bool);
using DetectableAutoRepeat = Bool (*)(Display*, Bool, Bool*);
using Pending = int (*)(Display*);
using NextEvent = int (*)(Display*, XEvent*);

// Key events a frame takes at most; a player makes a few, a flood thousands.
constexpr int MostKeyEvents = 256;
// How long the keys go unwatched after a flood: the server then sends them
// to no one, and the snapshots alone are read.
constexpr Uint64 FloodPauseMs = 500;

// The connection the game window was made on, while it is open.
Display* gameDisplay = nullptr;
// The connection the window's keys come to, while it is watched.
Display* keyDisplay = nullptr;
Window keyWindow = 0;
// While non-zero, the tick at which the keys are asked for again.
Uint64 keysPausedUntil = 0;

// SDL loads Xlib itself; use the copy it loaded rather than linking one.
template <class F>
F libraryFunction(const char* library, const char* name) {
  void* loaded = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
  return loaded == nullptr ? nullptr : reinterpret_cast<F>(dlsym(loaded, name));
}

template <class F>
F xlibFunction(const char* name) {
  return libraryFunction<F>("libX11.so.6", name);
}

bool x11Window(SDL_Window* window, SDL_SysWMinfo& info) {
  if (window == nullptr) return false;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

// Any X error ends the run, as Xlib's own handler would, but through the
// game's orderly end instead of exit() from inside a frame. Errors that
// come after the first (a window already gone) are the same loss again.
int onXError(Display* display, XErrorEvent* error) {
  if (displayLostNoted()) return 0;
  static const GetErrorText text = xlibFunction<GetErrorText>("XGetErrorText");
  char name[120] = "unknown";
  if (text != nullptr) text(display, error->error_code, name, int(sizeof name));
  const bool windowGone = error->error_code == BadWindow || error->error_code == BadDrawable;
  char why[200];
  std::snprintf(why, sizeof why, "%s (X error: %s)",
                windowGone ? "the game window is gone" : "the X server refused a request", name);
  noteDisplayLost(why);
  return 0;
}

// Xlib ends the process once this returns, and nothing can be asked of the
// server any more: what needs no server is released in order (the sound
// first, its mixing thread with it; then sprites and fonts), then exit().
int onConnectionLost(Display*) {
  noteDisplayLost("lost the connection to the X server");
  closeAudioDevice();
  resetSprites();
  std::exit(1);
}

}  // namespace

void keepOnlyCloseBox(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!x11Window(window, info)) return;
  static const InternAtom intern = xlibFunction<InternAtom>("XInternAtom");
  static const ChangeProperty change = xlibFunction<ChangeProperty>("XChangeProperty");
  if (intern == nullptr || change == nullptr) return;
  // Motif hints: functions move and close; decorations border, title, menu.
  constexpr long Functions = 1, Decorations = 2;
  constexpr long FuncMove = 4, FuncClose = 32;
  constexpr long DecorBorder = 2, DecorTitle = 8, DecorMenu = 16;
  const long hints[5] = {Functions | Decorations, FuncMove | FuncClose,
                         DecorBorder | DecorTitle | DecorMenu, 0, 0};
  const Atom motif = intern(info.info.x11.display, "_MOTIF_WM_HINTS", False);
  change(info.info.x11.display, info.info.x11.window, motif, motif, 32, PropModeReplace,
         reinterpret_cast<const unsigned char*>(hints), 5);
}

// SDL's global position follows only raw pointer input, which synthetic
// moves (and some servers) never send; the server's answer is always fresh.
bool queryServerPointer(SDL_Window* window, int* x, int* y, Uint32* buttons) {
  SDL_SysWMinfo info;
  if (!x11Window(window, info)) return false;
  static const QueryPointer query = xlibFunction<QueryPointer>("XQueryPointer");
  if (query == nullptr) return false;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned int mask = 0;
  if (!query(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY, &windowX,
             &windowY, &mask))
    return false;
  *x = rootX;
  *y = rootY;
  *buttons = ((mask & Button1Mask) ? SDL_BUTTON_LMASK : 0) |
             ((mask & Button2Mask) ? SDL_BUTTON_MMASK : 0) |
             ((mask & Button3Mask) ? SDL_BUTTON_RMASK : 0);
  return true;
}

// The resources are read on a connection of our own: SDL's is reachable
// only through a window, and the window's size depends on the answer.
int32_t desktopScaleFactor() {
  static const OpenDisplay openDisplay = xlibFunction<OpenDisplay>("XOpenDisplay");
  static const CloseDisplay closeDisplay = xlibFunction<CloseDisplay>("XCloseDisplay");
  static const ResourceString resources = xlibFunction<ResourceString>("XResourceManagerString");
  if (openDisplay == nullptr || closeDisplay == nullptr || resources == nullptr)
    return desktopFactor(SDL_getenv("GDK_SCALE"), nullptr);
  Display* display = openDisplay(nullptr);
  if (display == nullptr) return desktopFactor(SDL_getenv("GDK_SCALE"), nullptr);
  const int32_t factor = desktopFactor(SDL_getenv("GDK_SCALE"), resources(display));
  closeDisplay(display);
  return factor;
}

void selectUsedEvents(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!x11Window(window, info)) return;
  gameDisplay = info.info.x11.display;
  static const SelectInput select = xlibFunction<SelectInput>("XSelectInput");
  if (select == nullptr) return;
  // Presses are latched for GetAsyncKeyState; SDL waits on structure events
  // to show the window and learns the frame's size from properties.
  select(info.info.x11.display, info.info.x11.window,
         ButtonPressMask | ButtonReleaseMask | ExposureMask | StructureNotifyMask |
             PropertyChangeMask);
  // SDL also asks for input extension events: the raw input of every
  // pointer on the whole desktop (an event for every move anywhere), and
  // moves and touches in the window. The pointer is read as state here.
  static const SelectExtensionEvents selectExtension =
      libraryFunction<SelectExtensionEvents>("libXi.so.6", "XISelectEvents");
  if (selectExtension == nullptr) return;
  unsigned char none[XIMaskLen(XI_LASTEVENT)] = {};
  XIEventMask mask{XIAllMasterDevices, int(sizeof none), none};
  Display* display = info.info.x11.display;
  selectExtension(display, DefaultRootWindow(display), &mask, 1);
  selectExtension(display, info.info.x11.window, &mask, 1);
}

int windowDepth(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!x11Window(window, info)) return 0;
  static const GetWindowAttributes attributes =
      xlibFunction<GetWindowAttributes>("XGetWindowAttributes");
  XWindowAttributes got{};
  if (attributes == nullptr || !attributes(info.info.x11.display, info.info.x11.window, &got))
    return 0;
  return got.depth;
}

void checkWindowThere(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!x11Window(window, info)) return;
  static const GetWindowAttributes attributes =
      xlibFunction<GetWindowAttributes>("XGetWindowAttributes");
  XWindowAttributes got{};
  // A window that is gone answers with an error, which onXError notes.
  if (attributes != nullptr) attributes(info.info.x11.display, info.info.x11.window, &got);
}

ServerKeys queryServerKeys(SDL_Window* window, KeySnapshot& keys) {
  SDL_SysWMinfo info;
  if (!x11Window(window, info)) return ServerKeys::NotServer;
  static const GetInputFocus focus = xlibFunction<GetInputFocus>("XGetInputFocus");
  static const QueryKeymap keymap = xlibFunction<QueryKeymap>("XQueryKeymap");
  if (focus == nullptr || keymap == nullptr) return ServerKeys::NotServer;
  Window focused = 0;
  int revert = 0;
  focus(info.info.x11.display, &focused, &revert);
  if (focused != info.info.x11.window) return ServerKeys::Unfocused;
  char held[32] = {};
  keymap(info.info.x11.display, held);
  keys = {};
  for (int code = 0; code < 256; ++code)
    if ((held[code / 8] >> (code % 8)) & 1) {
      const uint8_t key = directInputKeyFromX(code);
      if (key != 0) keys[key] = 0x80;
    }
  return ServerKeys::Taken;
}

void watchServerKeys(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (keyDisplay != nullptr || !x11Window(window, info)) return;
  static const OpenDisplay openDisplay = xlibFunction<OpenDisplay>("XOpenDisplay");
  static const CloseDisplay closeDisplay = xlibFunction<CloseDisplay>("XCloseDisplay");
  static const SelectInput select = xlibFunction<SelectInput>("XSelectInput");
  static const DetectableAutoRepeat detectable =
      xlibFunction<DetectableAutoRepeat>("XkbSetDetectableAutoRepeat");
  static const Sync sync = xlibFunction<Sync>("XSync");
  if (openDisplay == nullptr || closeDisplay == nullptr || select == nullptr ||
      detectable == nullptr || sync == nullptr)
    return;
  Display* display = openDisplay(DisplayString(info.info.x11.display));
  if (display == nullptr) return;
  Bool supported = False;
  if (!detectable(display, True, &supported) || !supported) {
    closeDisplay(display);
    return;
  }
  select(display, info.info.x11.window, KeyPressMask | KeyReleaseMask);
  sync(display, False);
  keyDisplay = display;
  keyWindow = info.info.x11.window;
  keysPausedUntil = 0;
}

void tellServerKeys(Keyboard& keyboard) {
  static const Pending pending = xlibFunction<Pending>("XPending");
  static const NextEvent next = xlibFunction<NextEvent>("XNextEvent");
  static const Sync sync = xlibFunction<Sync>("XSync");
  static const SelectInput select = xlibFunction<SelectInput>("XSelectInput");
  if (keyDisplay == nullptr || pending == nullptr || next == nullptr || sync == nullptr ||
      select == nullptr)
    return;
  if (keysPausedUntil != 0) {
    if (SDL_GetTicks64() < keysPausedUntil) return;
    select(keyDisplay, keyWindow, KeyPressMask | KeyReleaseMask);
    keysPausedUntil = 0;
  }
  // What has come by now, without waiting for more.
  const int waiting = pending(keyDisplay);
  for (int i = 0; i < waiting && i < MostKeyEvents; ++i) {
    XEvent event;
    next(keyDisplay, &event);
    if (event.type == KeyPress || event.type == KeyRelease)
      keyboard.told(directInputKeyFromX(int(event.xkey.keycode)), event.type == KeyPress);
  }
  if (waiting <= MostKeyEvents) return;
  // A flood: the rest, and what is still on its way, is dropped, and no
  // more is sent for a while.
  select(keyDisplay, keyWindow, NoEventMask);
  sync(keyDisplay, True);
  keysPausedUntil = SDL_GetTicks64() + FloodPauseMs;
}

void stopWatchingServerKeys() {
  static const CloseDisplay closeDisplay = xlibFunction<CloseDisplay>("XCloseDisplay");
  if (keyDisplay != nullptr && !displayLostNoted() && closeDisplay != nullptr)
    closeDisplay(keyDisplay);
  keyDisplay = nullptr;
}

void settleDisplay() {
  static const Sync sync = xlibFunction<Sync>("XSync");
  if (gameDisplay != nullptr && sync != nullptr) sync(gameDisplay, False);
  gameDisplay = nullptr;
}

void watchDisplay() {
  static const SetErrorHandler onError = xlibFunction<SetErrorHandler>("XSetErrorHandler");
  static const SetIOErrorHandler onLost = xlibFunction<SetIOErrorHandler>("XSetIOErrorHandler");
  if (onError != nullptr) onError(onXError);
  if (onLost != nullptr) onLost(onConnectionLost);
}

#else

bool queryServerPointer(SDL_Window*, int*, int*, Uint32*) { return false; }
void keepOnlyCloseBox(SDL_Window*) {}
int32_t desktopScaleFactor() { return desktopFactor(SDL_getenv("GDK_SCALE"), nullptr); }
void selectUsedEvents(SDL_Window*) {}
int windowDepth(SDL_Window*) { return 0; }
void checkWindowThere(SDL_Window*) {}
ServerKeys queryServerKeys(SDL_Window*, KeySnapshot&) { return ServerKeys::NotServer; }
void watchServerKeys(SDL_Window*) {}
void tellServerKeys(Keyboard&) {}
void stopWatchingServerKeys() {}
void watchDisplay() {}
void settleDisplay() {}

#endif

}  // namespace platform::host
