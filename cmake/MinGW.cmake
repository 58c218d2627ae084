# Toolchain for the Windows build on Linux: MinGW-w64 (the posix thread
# model, for std::thread and std::mutex), 64-bit. Used with YULE_HOST=win32:
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW.cmake \
#     -DYULE_HOST=win32 -DYULE_NATIVE_TOOLS=build/dev
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(yule_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${yule_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${yule_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${yule_mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${yule_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
