# The browser's build of this same tree, made by emscripten in <build>/web
# with this build's asset makers, and put together as a site in <build>/site:
#   cmake --build <build> --target site
include(ExternalProject)

set(YULE_EMSCRIPTEN_TOOLCHAIN /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
  CACHE FILEPATH "emscripten's CMake toolchain file")
set(YULE_WEB_BUILD ${PROJECT_BINARY_DIR}/web)
set(YULE_SITE_URL "" CACHE STRING
  "The address the site is published at, ending in /: link previews then name its picture in full")

ExternalProject_Add(web_build
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${YULE_WEB_BUILD}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${YULE_EMSCRIPTEN_TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=Release
    -DYULE_HOST=web
    -DYULE_NATIVE_TOOLS=${PROJECT_BINARY_DIR}
    -DYULE_SITE_DIR=${PROJECT_BINARY_DIR}/site
    -DYULE_SITE_URL=${YULE_SITE_URL}
    -DYULE_WERROR=${YULE_WERROR}
    -DYULE_TESTS=${YULE_TESTS}
  BUILD_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
                ${CMAKE_COMMAND} --build ${YULE_WEB_BUILD} -j 2
  INSTALL_COMMAND ""
  DEPENDS embed make_pictures make_waves make_soundtrack make_glyph_atlas
  BUILD_ALWAYS ON
  EXCLUDE_FROM_ALL ON
  USES_TERMINAL_CONFIGURE ON
  USES_TERMINAL_BUILD ON)

add_custom_target(site DEPENDS web_build)
