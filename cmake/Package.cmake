# What `cmake --install` puts on a Linux desktop besides the program (which the
# top-level file installs to games/): a desktop entry and the snowman icon in
# the sizes desktops use, drawn by the picture maker from the same grid as the
# window icon, the manual page, the licence and the changelog. Then the Debian
# package, with its run-time dependencies found by dpkg-shlibdeps:
#   cmake --build build && (cd build && cpack -G DEB)
include(GNUInstallDirs)

# The package's maintainer field; a packager puts their own name and address here.
set(YULE_PACKAGE_MAINTAINER "The Yuletrain developers <yuletrain@yuletrain.invalid>"
  CACHE STRING "Maintainer of the Debian package: Name <address>")
# The day this version was released, for the changelog.
set(YULE_RELEASE_DATE "Sun, 13 Dec 2026 00:00:00 +0000")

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

# Writes `text` to `file` only when it changed, so that nothing made from the
# file is made again at every configure.
function(yule_write_file file text)
  file(WRITE ${file}.new "${text}")
  configure_file(${file}.new ${file} COPYONLY)
endfunction()

# The copyright file in Debian's machine-readable form, made from LICENSE:
# our MIT text first, then, after the line of dashes, the font's notice.
function(yule_debian_text out text)
  string(STRIP "${text}" text)
  string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text "${text}")
  set(${out} " ${text}" PARENT_SCOPE)
endfunction()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "\n-----" font_start)
string(SUBSTRING "${licence}" 0 ${font_start} our_part)
string(SUBSTRING "${licence}" ${font_start} -1 font_part)
foreach(part IN ITEMS our_part font_part)
  string(FIND "${${part}}" "Permission is hereby granted" grant)
  string(SUBSTRING "${${part}}" ${grant} -1 terms)
  yule_debian_text(${part}_terms "${terms}")
endforeach()
set(YULE_COPYRIGHT_FILE ${CMAKE_CURRENT_BINARY_DIR}/doc/copyright)
yule_write_file(${YULE_COPYRIGHT_FILE} "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Yuletrain

Files: *
Copyright: 2026 The Yuletrain developers
License: Expat
Comment: The code, the pictures, the sounds and the arrangement of the
 traditional carol.

Files: DejaVuSans.ttf
Copyright: 2003 Bitstream, Inc. All Rights Reserved.
 Bitstream Vera is a trademark of Bitstream, Inc.
 DejaVu changes are in public domain.
License: bitstream-vera
Comment: The font carried, unchanged, inside /usr/games/yuletrain.

License: Expat
${our_part_terms}

License: bitstream-vera
${font_part_terms}
")

# The changelog and the manual page go compressed, as Debian keeps them.
set(YULE_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog)
yule_write_file(${YULE_CHANGELOG} "\
yuletrain (${PROJECT_VERSION}) stable; urgency=medium

  * First release.

 -- ${YULE_PACKAGE_MAINTAINER}  ${YULE_RELEASE_DATE}
")
configure_file(${PROJECT_SOURCE_DIR}/docs/yuletrain.6 ${CMAKE_CURRENT_BINARY_DIR}/man/yuletrain.6
  COPYONLY)
set(yule_compressed "")
foreach(file IN ITEMS doc/changelog man/yuletrain.6)
  set(plain ${CMAKE_CURRENT_BINARY_DIR}/${file})
  add_custom_command(
    OUTPUT ${plain}.gz
    COMMAND gzip -9 -n -k -f ${plain}
    DEPENDS ${plain}
    VERBATIM)
  list(APPEND yule_compressed ${plain}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${yule_compressed})
install(FILES ${YULE_COPYRIGHT_FILE} ${YULE_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/yuletrain.6.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_PACKAGE_NAME yuletrain)
set(CPACK_PACKAGE_VENDOR "The Yuletrain developers")
set(CPACK_PACKAGE_CONTACT "${YULE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Christmas arcade game: keep the walking Santas safe")
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION "\
A line of five Santas walks through a snowy night while logs, snowmen, sign
posts and flying insects come their way. Touch a Santa with the mouse cursor
and it jumps. Pictures, sounds and music are all inside the program.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
