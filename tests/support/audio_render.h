// What the mixer gives the device, taken straight from it with no device.
#pragma once

#include <cstdint>
#include <vector>

#include "media/assets.h"
#include "media/catalogue.h"
#include "platform/core/audio_mixer.h"
#include "platform/platform.h"

namespace audio_test {

// `frames` stereo frames of the mix, as the device would get them next.
inline std::vector<int16_t> render(int32_t frames) {
  std::vector<int16_t> pcm(size_t(frames) * 2);
  platform::renderAudio(pcm.data(), frames);
  return pcm;
}

// One sound as the mixer plays it, from its first sample until its voice falls
// silent: the left side, as a fraction of full scale.
inline std::vector<double> played(int32_t sound) {
  platform::playSound(sound);
  std::vector<double> left;
  while (platform::soundVoiceActive(sound) && left.size() < size_t(10 * platform::MixRate))
    left.push_back(render(1)[0] / 32768.0);
  return left;
}

inline bool silent(const std::vector<int16_t>& pcm) {
  for (int16_t s : pcm)
    if (s != 0) return false;
  return true;
}

// The game's soundtrack unpacked into its bank and loaded, stopped, as
// start-up loads it: its length, or 0 when any step failed.
inline int32_t loadSoundtrack() {
  uint8_t* buffer = platform::allocBuffer(media::SoundtrackBank, media::SoundtrackBufferSize);
  if (buffer == nullptr) return 0;
  const int32_t length = platform::unpackBlob(embedded::packedSoundtrack,
                                              embedded::packedSoundtrackSize, buffer,
                                              media::SoundtrackBufferSize);
  return length > 0 && platform::loadModule(buffer, length) == 1 ? length : 0;
}

}  // namespace audio_test
