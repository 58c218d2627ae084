// The host on Windows itself: start-up checks, the window and its screen
// shown with GDI, frame pacing on the performance counter, the keyboard and
// cursor, and the window's messages.
#include <windows.h>
// clang-format off
#include <mmsystem.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/frame_pacer.h"
#include "platform/core/host_parts.h"
#include "platform/core/key_numbers.h"
#include "platform/core/keyboard.h"
#include "platform/core/picture_layout.h"
#include "platform/core/screen.h"
#include "platform/core/seed_text.h"
#include "platform/platform.h"
#include "platform/win32/win32_host.h"

namespace platform {

namespace {

// The mark of a running game, as the installer (installer.nsi) names it.
constexpr wchar_t RunningMark[] = L"Local\\Yuletrain.running";

using host::KeySnapshot;
using host::Point;

constexpr wchar_t WindowClass[] = L"YuletrainWindow";
constexpr int32_t MaxWindowScale = 8;
constexpr DWORD WindowedExtras = 0;  // no extended style
// The window icon in the program's resources (platform/win32/yuletrain.rc).
constexpr int IconResource = 1;
// Windows 10 1803's timer that wakes within the millisecond; MinGW's
// headers do not name it yet.
constexpr DWORD HighResolutionTimer = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION

// The performance counter, with sleeps on a high-resolution waitable timer;
// where Windows has none (before Windows 10 1803), on a plain one with the
// system's timer at 1 ms.
struct Clock {
  HANDLE timer = nullptr;
  bool coarse = false;

  uint64_t now() const {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return uint64_t(counter.QuadPart);
  }
  void sleepMicroseconds(uint64_t micro) const {
    if (timer == nullptr) {
      Sleep(DWORD(micro / 1000));
      return;
    }
    LARGE_INTEGER due;
    due.QuadPart = -LONGLONG(micro * 10);  // relative, in 100 ns
    if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
      WaitForSingleObject(timer, INFINITE);
  }
};

struct Host {
  HINSTANCE instance = nullptr;
  bool started = false;
  bool classMade = false;
  HWND window = nullptr;
  HDC windowDc = nullptr;
  bool screenOpen = false;
  // Set by the window's messages, the console's Ctrl+C and the session's end.
  std::atomic<bool> closeRequested{false};
  int32_t recordedEvent = 0;  // what the last dispatched message recorded
  KeySnapshot keysDown{};     // as the key messages have told them
  uint8_t keyVk[256]{};       // the virtual key each held key came with
  host::ButtonLatch leftButton;
  host::FramePacer pacer;
  Clock clock;
  int32_t windowScale = 1;
  bool fullscreen = false;
  RECT windowedRect{};  // where the window was before it covered the display
  host::PictureLayout picture{1, {0, 0}};
  // The frame's left width and top height as the window last had it; kept
  // in fullscreen, where the cursor is still measured with it.
  Point windowFrame{0, 0};
  bool repaint = true;
  // After this many presented frames the game stops where it stands, its
  // picture kept in the window until a close request (0: never).
  int64_t frameLimit = 0;
  int64_t presented = 0;
};

Host state;

std::wstring wide(const char* text) {
  if (text == nullptr) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring result(size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), length);
  result.resize(size_t(length - 1));
  return result;
}

DWORD windowedStyle() { return WS_CAPTION | WS_SYSMENU; }

// The outer size of a window whose client area is width x height, at the
// window's (or, before there is one, the primary display's) DPI.
RECT outerRect(int32_t width, int32_t height) {
  RECT r{0, 0, width, height};
  const UINT dpi = state.window != nullptr ? GetDpiForWindow(state.window) : GetDpiForSystem();
  AdjustWindowRectExForDpi(&r, windowedStyle(), FALSE, WindowedExtras, dpi);
  return r;
}

// The frame's left width and top height, from where the window and its
// client area lie on the desktop.
Point measuredFrame() {
  RECT outer{};
  POINT client{0, 0};
  if (!GetWindowRect(state.window, &outer) || !ClientToScreen(state.window, &client))
    return state.windowFrame;
  return {client.x - outer.left, client.y - outer.top};
}

Point cursor() {
  POINT p{0, 0};
  if (!GetCursorPos(&p)) return {0, 0};
  if (state.window == nullptr) return {p.x, p.y};
  if (!state.fullscreen) state.windowFrame = measuredFrame();
  POINT client{0, 0};
  ClientToScreen(state.window, &client);
  return host::gameCursor({p.x - client.x, p.y - client.y}, state.picture, state.windowFrame);
}

// ---------------------------------------------------------------- messages

void noteKey(UINT message, WPARAM wParam, LPARAM lParam) {
  const uint8_t key = host::directInputKeyFromMessage(uint32_t(wParam), lParam);
  if (key == 0) return;
  const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  // Told in the order the messages came, before the snapshot that follows.
  if (!(down && host::keyRepeats(lParam))) host::keyboard().told(key, down);
  state.keysDown[key] = down ? 0x80 : 0;
  state.keyVk[key] = uint8_t(wParam);
}

// Keys let go while another window had the keyboard sent us nothing: those
// Windows no longer holds are let go now.
void forgetKeysLetGoElsewhere() {
  for (size_t key = 0; key < state.keysDown.size(); ++key)
    if (state.keysDown[key] != 0 && (::GetAsyncKeyState(state.keyVk[key]) & 0x8000) == 0)
      state.keysDown[key] = 0;
}

void paintBorders(HDC dc) {
  RECT client{};
  GetClientRect(state.window, &client);
  const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const int32_t right = state.picture.corner.x + host::PictureWidth * state.picture.scale;
  const int32_t bottom = state.picture.corner.y + host::PictureHeight * state.picture.scale;
  const RECT bands[] = {
      {0, 0, client.right, state.picture.corner.y},
      {0, bottom, client.right, client.bottom},
      {0, state.picture.corner.y, state.picture.corner.x, bottom},
      {right, state.picture.corner.y, client.right, bottom},
  };
  for (const RECT& band : bands)
    if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, black);
}

void placePicture() {
  RECT client{};
  GetClientRect(state.window, &client);
  state.picture = host::pictureLayout(client.right, client.bottom,
                                      state.fullscreen ? INT32_MAX : state.windowScale);
}

// Keeps the client area width x height at a new DPI: Windows would scale it.
void keepClientSize(UINT dpi, const RECT* suggested) {
  RECT r{0, 0, host::PictureWidth * state.windowScale, host::PictureHeight * state.windowScale};
  AdjustWindowRectExForDpi(&r, windowedStyle(), FALSE, WindowedExtras, dpi);
  SetWindowPos(state.window, nullptr, suggested->left, suggested->top, r.right - r.left,
               r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      // The window stays until the game closes it.
      state.closeRequested = true;
      state.recordedEvent = WindowCloseEvent;
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // The session ends with the process once this returns: the saves
      // handed on are finished first. The best score and the settings are
      // handed on whenever they change, so nothing else is lost.
      if (wParam != 0) {
        state.closeRequested = true;
        finishSaves();
      }
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      noteKey(message, wParam, lParam);
      // Alt+F4 and Alt+Space are the system's; Alt alone opens no menu.
      if (message == WM_SYSKEYDOWN && wParam != VK_MENU && wParam != VK_RETURN)
        return DefWindowProcW(window, message, wParam, lParam);
      return 0;
    case WM_SYSCOMMAND:
      // F10 and Alt would hold the game in the menu's loop.
      if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == 0) return 0;
      break;
    case WM_SETFOCUS:
      forgetKeysLetGoElsewhere();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      state.leftButton.press();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the picture covers the client area, and borders are black
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      state.repaint = true;
      return 0;
    }
    case WM_DPICHANGED:
      if (!state.fullscreen) keepClientSize(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Key and mouse messages are read as they come, never left in the queue in
// front of the one message a pass that the game takes.
void takeInputMessages() {
  MSG message;
  for (const auto& [first, last] : {std::pair<UINT, UINT>{WM_KEYFIRST, WM_KEYLAST},
                                    std::pair<UINT, UINT>{WM_MOUSEFIRST, WM_MOUSELAST}})
    while (PeekMessageW(&message, nullptr, first, last, PM_REMOVE)) DispatchMessageW(&message);
}

bool makeWindowClass() {
  if (state.classMade) return true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.hInstance = state.instance;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = WindowClass;
  const int big = GetSystemMetrics(SM_CXICON), small = GetSystemMetrics(SM_CXSMICON);
  windowClass.hIcon = static_cast<HICON>(
      LoadImageW(state.instance, MAKEINTRESOURCEW(IconResource), IMAGE_ICON, big, big, 0));
  windowClass.hIconSm = static_cast<HICON>(
      LoadImageW(state.instance, MAKEINTRESOURCEW(IconResource), IMAGE_ICON, small, small, 0));
  state.classMade = RegisterClassExW(&windowClass) != 0;
  return state.classMade;
}

// The back buffer, 0x00RRGGBB, is a top-down 32-bit DIB as it stands.
void showFrame() {
  releaseScreenTarget();
  if (!state.screenOpen || state.windowDc == nullptr) return;
  placePicture();
  if (state.repaint) {
    paintBorders(state.windowDc);
    state.repaint = false;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = ScreenWidth;
  info.bmiHeader.biHeight = -ScreenHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const int32_t scale = state.picture.scale;
  StretchDIBits(state.windowDc, state.picture.corner.x, state.picture.corner.y, ScreenWidth * scale,
                ScreenHeight * scale, 0, 0, ScreenWidth, ScreenHeight, framePixels(), &info,
                DIB_RGB_COLORS, SRCCOPY);
  GdiFlush();
}

// The game stopped at its frame limit: the window keeps the picture and
// answers its messages, until someone asks it to close.
void holdFrame() {
  while (!state.closeRequested) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) state.closeRequested = true;
      DispatchMessageW(&message);
    }
    if (state.repaint) showFrame();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
  }
}

void closeScreen() {
  if (state.screenOpen) setScreenActive(false);
  state.screenOpen = false;
}

void makeClock() {
  if (state.clock.timer != nullptr) return;
  state.clock.timer =
      CreateWaitableTimerExW(nullptr, nullptr, HighResolutionTimer, TIMER_ALL_ACCESS);
  if (state.clock.timer != nullptr) return;
  state.clock.timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  state.clock.coarse = timeBeginPeriod(1) == TIMERR_NOERROR;
}

void releaseClock() {
  if (state.clock.timer != nullptr) CloseHandle(state.clock.timer);
  if (state.clock.coarse) timeEndPeriod(1);
  state.clock = Clock{};
}

}  // namespace

// ---------------------------------------------------------------- the host's own

void requestClose() { state.closeRequested = true; }

HWND gameWindowHandle() { return state.window; }

// ---------------------------------------------------------------- services

void startPlatform() {
  // Held for the process's life: the installer and the uninstaller look for
  // it, so that neither replaces nor removes a game that is running.
  static const HANDLE running = CreateMutexW(nullptr, FALSE, RunningMark);
  (void)running;
  state.instance = GetModuleHandleW(nullptr);
  state.started = true;
  // A fixed seed replays the same obstacles and presents, for screenshots
  // and bug reports; left unset, every game differs.
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  const auto ticks = uint64_t(counter.QuadPart);
  seedRandom(
      host::seedFromText(std::getenv("YULETRAIN_SEED")).value_or(uint32_t(ticks ^ (ticks >> 32))));
  // YULETRAIN_FRAMES=<n> stops the game after its n-th frame, leaving that
  // picture: the tests compare it with the Linux program's.
  state.frameLimit = int64_t(host::seedFromText(std::getenv("YULETRAIN_FRAMES")).value_or(0));
  state.presented = 0;
  makeClock();
  host::catchConsoleEnd();
  host::hostParts().cursor = cursor;
}

int32_t stopPlatform() {
  closeWindow(0);
  resetSprites();
  closeAudioDevice();
  saveWhatWaits();
  const bool saved = finishSaves();
  if (state.classMade) UnregisterClassW(WindowClass, state.instance);
  releaseClock();
  state.classMade = false;
  state.started = false;
  state.closeRequested = false;
  state.recordedEvent = 0;
  host::keyboard() = host::Keyboard{};
  state.keysDown = {};
  state.leftButton.clear();
  state.pacer.clear();
  state.windowScale = 1;
  state.fullscreen = false;
  state.windowFrame = {0, 0};
  host::releaseConsoleEnd();
  return saved ? 1 : 0;
}

int32_t initSprites() { return state.started && makeWindowClass() ? 1 : 0; }
// Keyboard and cursor come with the window's messages.
int32_t initKeyboard() { return state.classMade ? 1 : 0; }
int32_t initMouse() { return state.classMade ? 1 : 0; }
// The 3D pass is drawn in software on the back buffer.
int32_t initSprites3D() { return state.classMade ? 1 : 0; }

int32_t initSound() { return openAudioDevice() ? 1 : 0; }

void showMessage(const char* caption, const char* text, int32_t flags) {
  const UINT icon = (flags & MessageIconError) != 0 ? MB_ICONERROR : MB_ICONINFORMATION;
  HWND owner = state.window != nullptr && GetForegroundWindow() == state.window ? state.window
                                                                                : nullptr;
  MessageBoxW(owner, wide(text).c_str(), wide(caption).c_str(), MB_OK | icon);
}

int32_t desktopWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int32_t desktopHeight() { return GetSystemMetrics(SM_CYSCREEN); }

// ---------------------------------------------------------------- window

int32_t openGameWindow(int32_t number, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t flags, const char* caption) {
  if (number != 0 || !state.classMade || state.window != nullptr || width <= 0 || height <= 0)
    return 0;
  const DWORD style = (flags & WindowCaption) != 0 ? windowedStyle() : WS_POPUP;
  const RECT outer = outerRect(width * state.windowScale, height * state.windowScale);
  HWND window = CreateWindowExW(WindowedExtras, WindowClass, wide(caption).c_str(), style, x, y,
                                outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                nullptr, state.instance, nullptr);
  if (window == nullptr) return 0;
  state.window = window;
  state.windowDc = GetDC(window);
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
  state.windowFrame = measuredFrame();
  if (state.fullscreen) setFullscreen(1);
  return 1;
}

int32_t openGameScreen(int32_t window, int32_t, int32_t, int32_t width, int32_t height) {
  if (state.window == nullptr || window != 1) return 0;
  if (width != ScreenWidth || height != ScreenHeight) return 0;
  startBackBuffer();
  if (!state.pacer.capped()) setFrameCap(60);
  state.screenOpen = true;
  state.repaint = true;
  showFrame();
  return 1;
}

int32_t setFrameCap(int32_t fps) {
  LARGE_INTEGER frequency;
  if (!QueryPerformanceFrequency(&frequency)) return 0;
  return state.pacer.setCap(fps, uint64_t(frequency.QuadPart)) ? 1 : 0;
}

void presentFrame() {
  showFrame();
  if (state.frameLimit > 0 && ++state.presented >= state.frameLimit) holdFrame();
  state.pacer.wait(state.clock);
}

int32_t pollWindowEvent() {
  takeInputMessages();
  // A close request never waits behind other messages.
  if (state.closeRequested.exchange(false)) return WindowCloseEvent;
  MSG message;
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return 0;
  // WM_QUIT belongs to no window: someone asks the program to end.
  if (message.message == WM_QUIT) return WindowCloseEvent;
  state.recordedEvent = 0;
  TranslateMessage(&message);
  DispatchMessageW(&message);
  if (state.closeRequested.exchange(false)) return WindowCloseEvent;
  return state.recordedEvent != 0 ? state.recordedEvent : int32_t(message.message);
}

// Windows does not take a window away from its program.
int32_t displayLost() { return 0; }

void sleepMs(int32_t milliseconds) {
  if (milliseconds > 0) state.clock.sleepMicroseconds(uint64_t(milliseconds) * 1000);
}

void closeWindow(int32_t number) {
  if (number != 0 || state.window == nullptr) return;
  closeScreen();
  ReleaseDC(state.window, state.windowDc);
  DestroyWindow(state.window);
  state.window = nullptr;
  state.windowDc = nullptr;
  // What the destruction sent is of no use now.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) break;
    DispatchMessageW(&message);
  }
}

void setWindowCaption(const char* caption) {
  if (state.window != nullptr && caption != nullptr)
    SetWindowTextW(state.window, wide(caption).c_str());
}

// ---------------------------------------------------------------- desktop

int32_t fittingScale() {
  RECT work{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return 1;
  const RECT outer = outerRect(host::PictureWidth, host::PictureHeight);
  const Point frame{(outer.right - outer.left) - host::PictureWidth,
                    (outer.bottom - outer.top) - host::PictureHeight};
  return host::fittingScale(work.right - work.left, work.bottom - work.top, frame, MaxWindowScale);
}

void setWindowScale(int32_t scale) {
  if (scale >= 1 && scale <= MaxWindowScale) state.windowScale = scale;
}

void setFullscreen(int32_t on) {
  const bool wanted = on != 0;
  if (state.window == nullptr || wanted == state.fullscreen) {
    state.fullscreen = wanted;
    return;
  }
  if (wanted) {
    state.windowFrame = measuredFrame();
    GetWindowRect(state.window, &state.windowedRect);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(state.window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& area = monitor.rcMonitor;
    SetWindowLongPtrW(state.window, GWL_STYLE, LONG_PTR(WS_POPUP | WS_VISIBLE));
    SetWindowPos(state.window, HWND_TOP, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  } else {
    const RECT& r = state.windowedRect;
    SetWindowLongPtrW(state.window, GWL_STYLE, LONG_PTR(windowedStyle() | WS_VISIBLE));
    SetWindowPos(state.window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_FRAMECHANGED | SWP_NOZORDER | SWP_SHOWWINDOW);
  }
  state.fullscreen = wanted;
  state.repaint = true;
}

int32_t fullscreen() { return state.fullscreen ? 1 : 0; }

// ---------------------------------------------------------------- input

int32_t pollKeyboard() {
  takeInputMessages();
  // Without the keyboard the last snapshot stays, as DirectInput's did.
  if (state.window == nullptr || GetForegroundWindow() != state.window) return 0;
  host::keyboard().take(state.keysDown);
  return 1;
}

int16_t GetAsyncKeyState(int32_t virtualKey) {
  if (virtualKey != VkLButton || !state.started) return 0;
  // The press messages first, so that a press the state shows is not
  // counted again by its message in the next query.
  takeInputMessages();
  const int physical = GetSystemMetrics(SM_SWAPBUTTON) != 0 ? VK_RBUTTON : VK_LBUTTON;
  return state.leftButton.query((::GetAsyncKeyState(physical) & 0x8000) != 0);
}

}  // namespace platform
