// What the mixer gives the device, taken straight from it with no device.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/audio_mixer.h"

namespace audio_test {

// `frames` stereo frames of the mix, as the device would get them next.
inline std::vector<int16_t> render(int32_t frames) {
  std::vector<int16_t> pcm(size_t(frames) * 2);
  platform::renderAudio(pcm.data(), frames);
  return pcm;
}

inline bool silent(const std::vector<int16_t>& pcm) {
  for (int16_t s : pcm)
    if (s != 0) return false;
  return true;
}

}  // namespace audio_test
