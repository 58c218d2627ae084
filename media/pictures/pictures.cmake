# Draws the fourteen pictures at build time and embeds them in yule_media.
set(picture_dir ${CMAKE_CURRENT_BINARY_DIR}/pictures)
set(picture_names
  santa_walk0:santaWalk0Bmp santa_walk1:santaWalk1Bmp santa_walk2:santaWalk2Bmp
  log:logBmp snowman:snowmanBmp sign_post:signPostBmp insect:insectBmp
  present:presentBmp snow_strip:snowStripBmp night_sky:nightSkyBmp
  mountains:mountainsBmp mountains_mirrored:mountainsMirroredBmp
  title:titlePictureBmp big_santa:bigSantaBmp)
file(GLOB picture_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pictures/*)
set(picture_files)
foreach(pair IN LISTS picture_names)
  string(REPLACE ":" ";" parts ${pair})
  list(GET parts 0 file)
  list(APPEND picture_files ${picture_dir}/${file}.bmp)
endforeach()
add_custom_command(
  OUTPUT ${picture_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${picture_dir}
  COMMAND make_pictures ${picture_dir}
  DEPENDS make_pictures ${picture_sources}
  COMMENT "Drawing the pictures"
  VERBATIM)
foreach(pair IN LISTS picture_names)
  string(REPLACE ":" ";" parts ${pair})
  list(GET parts 0 file)
  list(GET parts 1 symbol)
  yule_embed(yule_media ${symbol} ${picture_dir}/${file}.bmp)
endforeach()
