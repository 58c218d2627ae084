// Starts a program as the Start menu or Explorer would, with no console and
// no standard handles, and reports what it showed in a message box as it
// ended, and its exit code; the box is answered as a player would:
//   win32_no_console <program.exe> [arguments...]
// Prints "box: <text>" for each box, then "exit <code>"; exit 1 when the
// program could not be started or did not end within a minute.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
  DWORD process;
  HWND box = nullptr;
};

BOOL CALLBACK findBox(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t kind[16] = {};
  GetClassNameW(window, kind, 16);
  if (owner != search->process || std::wstring(kind) != L"#32770" || !IsWindowVisible(window))
    return TRUE;
  search->box = window;
  return FALSE;
}

BOOL CALLBACK collectText(HWND child, LPARAM context) {
  wchar_t kind[16] = {};
  GetClassNameW(child, kind, 16);
  if (std::wstring(kind) != L"Static") return TRUE;
  wchar_t text[8192] = {};
  GetWindowTextW(child, text, 8192);
  reinterpret_cast<std::wstring*>(context)->append(text);
  return TRUE;
}

std::string utf8(const std::wstring& text) {
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(size_t(length > 0 ? length : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), length, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: win32_no_console <program.exe> [arguments...]\n");
    return 2;
  }
  std::wstring line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
  // No console for the program to find either.
  FreeConsole();
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;  // every one of them none
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(argv[1], line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                      nullptr, &start, &process)) {
    std::fprintf(stderr, "cannot start the program (%lu)\n", GetLastError());
    return 1;
  }
  for (int waited = 0; waited < 600; ++waited) {
    if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
    Search search{process.dwProcessId};
    EnumWindows(findBox, reinterpret_cast<LPARAM>(&search));
    if (!search.box) continue;
    std::wstring text;
    EnumChildWindows(search.box, collectText, reinterpret_cast<LPARAM>(&text));
    std::printf("box: %s\n", utf8(text).c_str());
    std::fflush(stdout);
    PostMessageW(search.box, WM_COMMAND, IDOK, 0);
    Sleep(300);
  }
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process.hProcess, &code);
  if (code == STILL_ACTIVE) {
    TerminateProcess(process.hProcess, 1);
    std::printf("still running after a minute\n");
    return 1;
  }
  std::printf("exit %lu\n", code);
  return 0;
}
