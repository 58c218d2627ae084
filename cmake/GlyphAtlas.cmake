# The one face the game carries: the desktop embeds it, and the glyph atlas
# is made from it.
set(YULE_TEXT_FACE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)

# The glyph atlas: the game's faces made at build time by the desktop's own
# text path (make_glyph_atlas, tools/text), for a host without SDL_ttf.
set(YULE_GLYPH_ATLAS ${PROJECT_BINARY_DIR}/glyphs/glyphs.atlas)
add_custom_command(
  OUTPUT ${YULE_GLYPH_ATLAS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/glyphs
  COMMAND make_glyph_atlas ${YULE_TEXT_FACE} ${YULE_GLYPH_ATLAS}
  DEPENDS make_glyph_atlas ${YULE_TEXT_FACE}
  COMMENT "Making the glyph atlas"
  VERBATIM)
add_custom_target(glyph_atlas DEPENDS ${YULE_GLYPH_ATLAS})

# yule_embed_glyph_atlas(<target>): compiles the atlas into <target> as
# embedded::glyphAtlas and embedded::glyphAtlasSize (see yule_embed).
function(yule_embed_glyph_atlas target)
  yule_embed(${target} glyphAtlas ${YULE_GLYPH_ATLAS})
  add_dependencies(${target} glyph_atlas)
endfunction()
