# What `cmake --install` puts on a Linux desktop besides the program (which the
# top-level file installs to bin/): a desktop entry and the snowman icon in the
# sizes desktops use, drawn by the picture maker from the same grid as the
# window icon. Then the Debian package, with its run-time dependencies found
# by dpkg-shlibdeps:
#   cmake --build build && (cd build && cpack -G DEB)
include(GNUInstallDirs)

set(YULE_DESKTOP_FILE ${CMAKE_CURRENT_BINARY_DIR}/yuletrain.desktop)
file(WRITE ${YULE_DESKTOP_FILE} "[Desktop Entry]
Type=Application
Name=Yuletrain
GenericName=Christmas arcade game
Comment=Keep five walking Santas safe: touch one with the cursor to make it jump
Exec=yuletrain
Icon=yuletrain
Terminal=false
Categories=Game;ArcadeGame;
Keywords=christmas;santa;arcade;
")
install(FILES ${YULE_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(YULE_ICON_SIZES 16 22 24 32 48 64 128 256)
set(yule_icons "")
foreach(size IN LISTS YULE_ICON_SIZES)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/yuletrain.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}
    COMMAND make_pictures --icon-png ${size} ${png}
    DEPENDS make_pictures
    COMMENT "Drawing the ${size}x${size} desktop icon"
    VERBATIM)
  list(APPEND yule_icons ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${yule_icons})

set(CPACK_PACKAGE_NAME yuletrain)
set(CPACK_PACKAGE_VENDOR "The Yuletrain makers")
set(CPACK_PACKAGE_CONTACT "The Yuletrain makers <yuletrain@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Christmas arcade game: keep the walking Santas safe")
set(CPACK_PACKAGE_DESCRIPTION "A line of five Santas walks through a snowy night while logs, \
snowmen, sign posts and flying insects come their way. Touch a Santa with the cursor and it \
jumps. Pictures, sounds and music are all inside the program.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/yuletrain")
include(CPack)
