# A cross build (a browser's, Windows') builds no asset makers of its own:
# it runs those of the native build of this tree that YULE_NATIVE_TOOLS names.
set(YULE_NATIVE_TOOLS "" CACHE PATH "The native build whose asset makers this build runs")
if(NOT EXISTS "${YULE_NATIVE_TOOLS}/yule_tools.cmake")
  message(FATAL_ERROR "YULE_NATIVE_TOOLS must name a native build of this tree (${YULE_NATIVE_TOOLS})")
endif()
include(${YULE_NATIVE_TOOLS}/yule_tools.cmake)
