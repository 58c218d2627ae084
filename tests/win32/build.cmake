# Configures (once) and builds the Windows build that a native build's tests
# run: cmake -DSOURCE=<tree> -DBUILD=<windows build> -DNATIVE=<native build> -P build.cmake
if(NOT EXISTS ${BUILD}/CMakeCache.txt)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G Ninja
            -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/MinGW.cmake -DYULE_HOST=win32
            -DYULE_NATIVE_TOOLS=${NATIVE} -DCMAKE_BUILD_TYPE=Release -DYULE_WERROR=ON
    RESULT_VARIABLE configured)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "cannot configure the Windows build in ${BUILD}")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the Windows build in ${BUILD} failed")
endif()
