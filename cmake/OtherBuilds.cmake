# The browser's and Windows' builds a native build makes of the same tree
# (<build>/web, made with the site; <build>/windows, by tests/win32/build.cmake),
# and the programs its benches want built there.
set(YULE_WINDOWS_BUILD ${PROJECT_BINARY_DIR}/windows CACHE PATH
  "The Windows build this build's tests make and run")

# yule_build_in(<name> web|windows <target>...): a target <name> that builds
# those targets in the browser's or the Windows build, making it first.
function(yule_build_in name where)
  if(where STREQUAL "web")
    set(build ${PROJECT_BINARY_DIR}/web)
    set(make_first DEPENDS web_build)
  else()
    set(build ${YULE_WINDOWS_BUILD})
    set(make_first
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DBUILD=${build}
              -DNATIVE=${PROJECT_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/tests/win32/build.cmake
      DEPENDS embed make_pictures make_waves make_soundtrack make_glyph_atlas)
  endif()
  add_custom_target(${name}
    ${make_first}
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
            ${CMAKE_COMMAND} --build ${build} --target ${ARGN}
    USES_TERMINAL
    VERBATIM)
endfunction()
