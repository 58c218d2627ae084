// The program is a windowed one: Windows gives it no console. What it says
// (--help, --version, the lines on standard error) goes to the console it
// was started from, if any; with none (the Start menu, a shortcut, Explorer),
// what it printed is shown in a message box as it ends. Ctrl+C there ends the
// game in order.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/win32_host.h"

namespace platform::host {

namespace {

// Windows ends the process at most 5 s after the console's close or the
// session's end; the game's own end takes well under this.
constexpr DWORD OrderlyEndMs = 4000;

// A file of its own holds what was printed with nowhere to go: the lines
// of standard error (a bad option, a replay that cannot be read, a save that
// failed) as well as --help's and --version's.
std::wstring heldOutput;
HANDLE gameEnded = nullptr;

bool usable(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

std::wstring wide(const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring shown(size_t(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, shown.data(), length);
  return shown;
}

void showHeldOutput() {
  std::fflush(stdout);
  std::fflush(stderr);
  std::string text;
  if (std::FILE* held = _wfopen(heldOutput.c_str(), L"rb")) {
    char buffer[512];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, held)) > 0;)
      text.append(buffer, got);
    std::fclose(held);
  }
  DeleteFileW(heldOutput.c_str());
  if (text.empty()) return;
  const UINT icon = text.starts_with("yuletrain:") ? MB_ICONWARNING : MB_ICONINFORMATION;
  MessageBoxW(nullptr, wide(text).c_str(), L"Yuletrain", MB_OK | icon);
}

// The console the program was started from, or a file held for the box.
HANDLE placeForOutput() {
  if (AttachConsole(ATTACH_PARENT_PROCESS))
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
  wchar_t folder[MAX_PATH + 1], file[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"yul", 0, file) == 0)
    return INVALID_HANDLE_VALUE;
  const HANDLE held = CreateFileW(file, GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (held != INVALID_HANDLE_VALUE) heldOutput = file;
  return held;
}

// The C runtime found no handle for this stream as it started and marked it
// as having none (its number -2): freopen then refuses it under Wine, so
// the stream is given its own number back, now open on `fd`.
void lendStream(std::FILE* stream, int number, int fd) {
  if (_dup2(fd, number) != 0) return;
  if (_fileno(stream) < 0) stream->_file = number;
}

// Before main: --help and --version print before anything else starts.
struct ConsoleFinder {
  ConsoleFinder() {
    // Handles given by whoever started us (a pipe, a file, Wine's terminal) stay.
    const bool output = usable(STD_OUTPUT_HANDLE), errors = usable(STD_ERROR_HANDLE);
    if (output && errors) return;
    const HANDLE place = placeForOutput();
    const int fd = place == INVALID_HANDLE_VALUE ? -1 : _open_osfhandle(intptr_t(place), _O_WRONLY);
    if (fd < 0) return;
    if (!output) lendStream(stdout, 1, fd);
    if (!errors) lendStream(stderr, 2, fd);
    if (!heldOutput.empty()) std::atexit(showHeldOutput);
  }
};

const ConsoleFinder consoleFinder;

BOOL WINAPI consoleEnd(DWORD event) {
  requestClose();
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // Closing the console, logging off or shutting down: Windows ends the
  // process when this returns, so it waits for the game's own end.
  if (gameEnded != nullptr) WaitForSingleObject(gameEnded, OrderlyEndMs);
  return TRUE;
}

}  // namespace

void catchConsoleEnd() {
  if (gameEnded == nullptr)
    gameEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  else
    ResetEvent(gameEnded);
  SetConsoleCtrlHandler(consoleEnd, TRUE);
}

void releaseConsoleEnd() {
  SetConsoleCtrlHandler(consoleEnd, FALSE);
  if (gameEnded != nullptr) SetEvent(gameEnded);
}

}  // namespace platform::host
