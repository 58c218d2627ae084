# Settings of a build for a browser (YULE_HOST=web, emscripten's toolchain):
# no SDL, SDL_ttf or FreeType. The asset makers are not built here:
# those of the native build YULE_NATIVE_TOOLS names run, as they were built.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "YULE_HOST=web builds with emscripten's toolchain file")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/NativeTools.cmake)

# WebAssembly SIMD (every current browser has it): the 3D pass's SSE2 spans
# compile to it through emscripten's own SSE2 header.
add_compile_options(-msimd128 -msse2)
set(YULE_BENCH OFF)
# emscripten's JS optimizer looks for its modules here.
set(YULE_NODE_PATH /usr/share/nodejs CACHE PATH "Where emscripten's JS optimizer finds its Node modules")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${YULE_NODE_PATH})
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${YULE_NODE_PATH})

set(YULE_SITE_DIR ${PROJECT_BINARY_DIR}/site CACHE PATH "Where the site is put together")

set(YULE_SITE_URL "" CACHE STRING
  "The address the site is published at, ending in /: link previews then name its picture in full")

# yule_web_site(<game target>): the game as <target>.js and .wasm for a page,
# and the target `site` that puts the page, the game, the icons and the
# worker that keeps them all for offline play together in YULE_SITE_DIR.
function(yule_web_site game)
  # The page holds the game back while it unpacks a replay's link.
  target_link_options(${game} PRIVATE -sENVIRONMENT=web
    "-sEXPORTED_RUNTIME_METHODS=['addRunDependency','removeRunDependency']")
  set(page ${PROJECT_SOURCE_DIR}/platform/web/page)
  file(GLOB page_files CONFIGURE_DEPENDS ${page}/*)
  list(REMOVE_ITEM page_files ${page}/index.html)
  # A link card takes its picture only from a whole address, beside the
  # page's own: without the site's address the page names neither.
  set(YULE_SITE_CARD "")
  if(YULE_SITE_URL)
    string(CONCAT YULE_SITE_CARD
      "<meta property=\"og:url\" content=\"${YULE_SITE_URL}\">\n"
      "<meta property=\"og:image\" content=\"${YULE_SITE_URL}preview.png\">\n"
      "<meta property=\"og:image:width\" content=\"1200\">\n"
      "<meta property=\"og:image:height\" content=\"630\">\n"
      "<meta property=\"og:image:alt\" content=\"The title screen: the word Yuletrain under a "
      "string of coloured lights, and a large Santa on a starry night sky\">")
  endif()
  configure_file(${page}/index.html ${CMAKE_CURRENT_BINARY_DIR}/index.html @ONLY)
  # The title screen in the shape link cards take (tools/screenshots.sh).
  configure_file(${PROJECT_SOURCE_DIR}/docs/card.png ${CMAKE_CURRENT_BINARY_DIR}/preview.png COPYONLY)
  # The tab's icon, the phone's home-screen icon and the installed game's,
  # and one a system may cut to its own shape.
  set(icons "")
  foreach(icon IN ITEMS favicon:32 touch-icon:180 icon-192:192 icon-512:512 icon-maskable-512:512:maskable)
    string(REPLACE ":" ";" icon ${icon})
    list(GET icon 0 name)
    list(GET icon 1 size)
    set(kind "")
    list(LENGTH icon parts)
    if(parts GREATER 2)
      list(GET icon 2 kind)
    endif()
    set(png ${CMAKE_CURRENT_BINARY_DIR}/${name}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND make_pictures --page-icon ${size} ${png} ${kind}
      DEPENDS make_pictures
      COMMENT "Drawing the page's ${size}x${size} icon"
      VERBATIM)
    list(APPEND icons ${png})
  endforeach()
  set(page_site_files ${CMAKE_CURRENT_BINARY_DIR}/index.html ${CMAKE_CURRENT_BINARY_DIR}/preview.png
    ${page_files} ${icons})
  # The .wasm is made by the game's link, which names no rule for it: the
  # site waits for the game's target instead.
  set(site_files ${page_site_files} $<TARGET_FILE:${game}> $<TARGET_FILE_DIR:${game}>/${game}.wasm
    $<TARGET_FILE:yuletrain_mix>)
  # The worker keeps exactly the files copied here, whatever they are.
  set(file_list ${CMAKE_CURRENT_BINARY_DIR}/site_files.txt)
  file(GENERATE OUTPUT ${file_list} CONTENT "$<JOIN:${site_files},\n>\n")
  set(worker ${PROJECT_SOURCE_DIR}/platform/web/worker/sw.js)
  add_custom_target(site ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${YULE_SITE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${site_files} ${YULE_SITE_DIR}
    COMMAND ${CMAKE_COMMAND} -DFILE_LIST=${file_list} -DWORKER=${worker}
            -DOUTPUT=${YULE_SITE_DIR}/sw.js -P ${PROJECT_SOURCE_DIR}/cmake/WebWorker.cmake
    DEPENDS ${game} yuletrain_mix ${page_site_files} ${worker} ${PROJECT_SOURCE_DIR}/cmake/WebWorker.cmake
    COMMENT "Putting the site together in ${YULE_SITE_DIR}"
    VERBATIM)
endfunction()
