# Settings of a build for a browser (YULE_HOST=web, emscripten's toolchain):
# no SDL, SDL_ttf or FreeType. The asset makers are not built here:
# those of the native build YULE_NATIVE_TOOLS names run, as they were built.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "YULE_HOST=web builds with emscripten's toolchain file")
endif()
set(YULE_NATIVE_TOOLS "" CACHE PATH "The native build whose asset makers this build runs")
if(NOT EXISTS "${YULE_NATIVE_TOOLS}/yule_tools.cmake")
  message(FATAL_ERROR "YULE_NATIVE_TOOLS must name a native build of this tree (${YULE_NATIVE_TOOLS})")
endif()
include(${YULE_NATIVE_TOOLS}/yule_tools.cmake)

# WebAssembly SIMD (every current browser has it): the 3D pass's SSE2 spans
# compile to it through emscripten's own SSE2 header.
add_compile_options(-msimd128 -msse2)
set(YULE_BENCH OFF)
# emscripten's JS optimizer looks for its modules here.
set(YULE_NODE_PATH /usr/share/nodejs CACHE PATH "Where emscripten's JS optimizer finds its Node modules")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${YULE_NODE_PATH})
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${YULE_NODE_PATH})

set(YULE_SITE_DIR ${PROJECT_BINARY_DIR}/site CACHE PATH "Where the site is put together")

# yule_web_site(<game target>): the game as <target>.js and .wasm for a page,
# and the target `site` that puts the page, the game and the icon together
# in YULE_SITE_DIR.
function(yule_web_site game)
  # The page holds the game back while it unpacks a replay's link.
  target_link_options(${game} PRIVATE -sENVIRONMENT=web
    "-sEXPORTED_RUNTIME_METHODS=['addRunDependency','removeRunDependency']")
  set(page ${PROJECT_SOURCE_DIR}/platform/web/page)
  file(GLOB page_files CONFIGURE_DEPENDS ${page}/*)
  set(favicon ${CMAKE_CURRENT_BINARY_DIR}/favicon.png)
  add_custom_command(
    OUTPUT ${favicon}
    COMMAND make_pictures --icon-png 32 ${favicon}
    DEPENDS make_pictures
    COMMENT "Drawing the page's icon"
    VERBATIM)
  add_custom_target(site ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${YULE_SITE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${page_files} ${favicon}
            $<TARGET_FILE:${game}> $<TARGET_FILE_DIR:${game}>/${game}.wasm ${YULE_SITE_DIR}
    DEPENDS ${game} ${page_files} ${favicon}
    COMMENT "Putting the site together in ${YULE_SITE_DIR}"
    VERBATIM)
endfunction()
