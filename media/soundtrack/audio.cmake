# Synthesizes the three waves and compiles and packs the soundtrack from its
# tracker text at build time, then embeds them in yule_media.
set(audio_dir ${CMAKE_CURRENT_BINARY_DIR}/audio)
set(YULE_AUDIO_DIR ${audio_dir} CACHE INTERNAL "Where the built waves and soundtrack lie")
set(wave_files ${audio_dir}/jump.wav ${audio_dir}/present.wav ${audio_dir}/lost.wav)
add_custom_command(
  OUTPUT ${wave_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${audio_dir}
  COMMAND make_waves ${audio_dir}
  DEPENDS make_waves
  COMMENT "Making the sound effects"
  VERBATIM)
set(carol ${CMAKE_CURRENT_SOURCE_DIR}/soundtrack/carol.trk)
add_custom_command(
  OUTPUT ${audio_dir}/soundtrack.xm ${audio_dir}/soundtrack.jc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${audio_dir}
  COMMAND make_soundtrack ${carol} ${audio_dir}/soundtrack.xm ${audio_dir}/soundtrack.jc
  DEPENDS make_soundtrack ${carol}
  COMMENT "Compiling and packing the soundtrack"
  VERBATIM)
add_custom_target(soundtrack_module DEPENDS ${audio_dir}/soundtrack.xm ${audio_dir}/soundtrack.jc)
yule_embed(yule_media soundJumpWav ${audio_dir}/jump.wav)
yule_embed(yule_media soundPresentWav ${audio_dir}/present.wav)
yule_embed(yule_media soundLostWav ${audio_dir}/lost.wav)
yule_embed(yule_media packedSoundtrack ${audio_dir}/soundtrack.jc)
