# yule_embed(<target> <symbol> <file>)
# Compiles <file> into <target> as `extern const media::Blob <symbol>`
# (declared in media/blob.h), so the program reads no files at run time.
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
