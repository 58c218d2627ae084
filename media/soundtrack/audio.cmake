# Synthesizes the three waves and builds the packed soundtrack at build time,
# then embeds them in yule_media.
set(audio_dir ${CMAKE_CURRENT_BINARY_DIR}/audio)
set(audio_files ${audio_dir}/jump.wav ${audio_dir}/present.wav ${audio_dir}/lost.wav
                ${audio_dir}/soundtrack.jc)
add_custom_command(
  OUTPUT ${audio_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${audio_dir}
  COMMAND make_waves ${audio_dir}
  DEPENDS make_waves
  COMMENT "Making the sounds and the soundtrack"
  VERBATIM)
yule_embed(yule_media soundJumpWav ${audio_dir}/jump.wav)
yule_embed(yule_media soundPresentWav ${audio_dir}/present.wav)
yule_embed(yule_media soundLostWav ${audio_dir}/lost.wav)
yule_embed(yule_media packedSoundtrack ${audio_dir}/soundtrack.jc)
