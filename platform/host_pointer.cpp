#include "platform/host_pointer.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

namespace platform::host {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

using QueryPointer = Bool (*)(Display*, Window, Window*, Window*, int*, int*, int*, int*,
                              unsigned int*);

// SDL loads Xlib itself; use the copy it loaded rather than linking one.
QueryPointer loadQueryPointer() {
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return nullptr;
  return reinterpret_cast<QueryPointer>(dlsym(xlib, "XQueryPointer"));
}

}  // namespace

// SDL's global position follows only raw pointer input, which synthetic
// moves (and some servers) never send; the server's answer is always fresh.
bool queryServerPointer(SDL_Window* window, int* x, int* y, Uint32* buttons) {
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  static const QueryPointer query = loadQueryPointer();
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

#else

bool queryServerPointer(SDL_Window*, int*, int*, Uint32*) { return false; }

#endif

}  // namespace platform::host
