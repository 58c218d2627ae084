# Settings of a build for Windows (YULE_HOST=win32, cmake/MinGW.cmake's
# toolchain): no SDL, SDL_ttf or FreeType; the host speaks to Windows
# itself, and unpacks a replay's link with zlib (MinGW's, linked in). The
# asset makers are not built here: those of the native build
# YULE_NATIVE_TOOLS names run, as they were built.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  message(FATAL_ERROR "YULE_HOST=win32 builds with a Windows toolchain (cmake/MinGW.cmake)")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/NativeTools.cmake)
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# The C++ runtime and the threads go inside the program: it needs nothing
# but Windows' own DLLs.
add_link_options(-static $<$<CONFIG:Release,MinSizeRel>:-s>)
# Windows XP's names are not enough: the host asks for Windows 10's.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX
  WIN32_LEAN_AND_MEAN)
set(YULE_BENCH OFF)

# Programs of this build run under Wine here (tools/wine/wine.sh), in a
# prefix of the build's own: ctest --test-dir <this build> runs the unit
# tests so.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/wine/wine.sh ${PROJECT_BINARY_DIR}/wine)
