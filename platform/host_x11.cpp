#include "platform/host_x11.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include "platform/host_input.h"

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

// SDL loads Xlib itself; use the copy it loaded rather than linking one.
template <class F>
F xlibFunction(const char* name) {
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  return xlib == nullptr ? nullptr : reinterpret_cast<F>(dlsym(xlib, name));
}

bool x11Window(SDL_Window* window, SDL_SysWMinfo& info) {
  if (window == nullptr) return false;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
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
  if (!query(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY,
             &windowX, &windowY, &mask))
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

#else

bool queryServerPointer(SDL_Window*, int*, int*, Uint32*) { return false; }
void keepOnlyCloseBox(SDL_Window*) {}
int32_t desktopScaleFactor() { return desktopFactor(SDL_getenv("GDK_SCALE"), nullptr); }

#endif

}  // namespace platform::host
