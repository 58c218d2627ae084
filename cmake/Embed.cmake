# yule_embed(<target> <symbol> <file>)
# Compiles <file> into <target> as embedded::<symbol> (its bytes) and
# embedded::<symbol>Size (declared in media/assets.h), so the program reads
# no files at run time.
function(yule_embed target symbol file)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND embed "${symbol}" "${file}" "${out}"
    DEPENDS embed "${file}"
    COMMENT "Embedding ${symbol}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()

# yule_embed_window_icon(<target>): the snowman a desktop window shows, drawn
# by the picture maker like every other picture, as embedded::snowmanIconBmp.
function(yule_embed_window_icon target)
  set(icon ${CMAKE_CURRENT_BINARY_DIR}/snowman_icon.bmp)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND make_pictures --icon ${icon}
    DEPENDS make_pictures
    COMMENT "Drawing the window icon"
    VERBATIM)
  yule_embed(${target} snowmanIconBmp ${icon})
endfunction()
