# What a Windows player downloads, made under the Windows build:
#   yuletrain-<version>-windows.zip   the program, LICENSE and a short read-me
#   yuletrain-<version>-setup.exe     a per-user installer made with NSIS
# cmake --build <Windows build> --target windows_packages
set(YULE_WINDOWS_README ${PROJECT_SOURCE_DIR}/platform/win32/README.txt)
set(zip_folder ${PROJECT_BINARY_DIR}/zip/yuletrain-${PROJECT_VERSION})
set(YULE_WINDOWS_ZIP ${PROJECT_BINARY_DIR}/yuletrain-${PROJECT_VERSION}-windows.zip)
add_custom_command(
  OUTPUT ${YULE_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PROJECT_BINARY_DIR}/zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_folder}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:yuletrain> ${zip_folder}/yuletrain.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${zip_folder}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${YULE_WINDOWS_README} ${zip_folder}/README.txt
  COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${YULE_WINDOWS_ZIP} --format=zip yuletrain-${PROJECT_VERSION}
  DEPENDS yuletrain ${PROJECT_SOURCE_DIR}/LICENSE ${YULE_WINDOWS_README}
  COMMENT "Packing the zip"
  VERBATIM)

find_program(YULE_MAKENSIS makensis)
set(YULE_WINDOWS_SETUP ${PROJECT_BINARY_DIR}/yuletrain-${PROJECT_VERSION}-setup.exe)
set(installer_script ${PROJECT_SOURCE_DIR}/platform/win32/installer.nsi)
add_custom_command(
  OUTPUT ${YULE_WINDOWS_SETUP}
  COMMAND ${YULE_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION}
          -DPROGRAM=$<TARGET_FILE:yuletrain> -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
          -DREADME=${YULE_WINDOWS_README} -DICON=${PROJECT_BINARY_DIR}/yuletrain.ico
          -DOUTPUT=${YULE_WINDOWS_SETUP} ${installer_script}
  DEPENDS yuletrain ${installer_script} ${PROJECT_SOURCE_DIR}/LICENSE ${YULE_WINDOWS_README}
  COMMENT "Making the installer"
  VERBATIM)
add_custom_target(windows_packages ALL DEPENDS ${YULE_WINDOWS_ZIP} ${YULE_WINDOWS_SETUP})
