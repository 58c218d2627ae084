// The program is a windowed one: Windows gives it no console. What it says
// (--help, --version, the lines on standard error) goes to the console it
// was started from, if any; with none, what it printed is shown in a message
// box as it ends. Ctrl+C there ends the game in order.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/win32/win32_host.h"

namespace platform::host {

namespace {

// Windows ends the process at most 5 s after the console's close or the
// session's end; the game's own end takes well under this.
constexpr DWORD OrderlyEndMs = 4000;

// A file of its own holds what was printed with nowhere to go.
std::wstring heldOutput;
HANDLE gameEnded = nullptr;

bool usable(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

void showHeldOutput() {
  std::fclose(stdout);
  std::string text;
  if (std::FILE* held = _wfopen(heldOutput.c_str(), L"rb")) {
    char buffer[512];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, held)) > 0;)
      text.append(buffer, got);
    std::fclose(held);
  }
  DeleteFileW(heldOutput.c_str());
  if (text.empty()) return;
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring shown(size_t(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, shown.data(), length);
  MessageBoxW(nullptr, shown.c_str(), L"Yuletrain", MB_OK | MB_ICONINFORMATION);
}

// Before main: --help and --version print before anything else starts.
struct ConsoleFinder {
  ConsoleFinder() {
    // Handles given by whoever started us (a pipe, a file, Wine's terminal) stay.
    if (usable(STD_OUTPUT_HANDLE) && usable(STD_ERROR_HANDLE)) return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
      if (!usable(STD_OUTPUT_HANDLE)) std::freopen("CONOUT$", "w", stdout);
      if (!usable(STD_ERROR_HANDLE)) std::freopen("CONOUT$", "w", stderr);
      return;
    }
    if (usable(STD_OUTPUT_HANDLE)) return;
    wchar_t folder[MAX_PATH + 1], file[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"yul", 0, file) == 0)
      return;
    if (_wfreopen(file, L"w", stdout) == nullptr) {
      DeleteFileW(file);
      return;
    }
    heldOutput = file;
    std::atexit(showHeldOutput);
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
