// Any bytes as a wave image: making the sound reads nothing beyond them, and
// a sound that was made plays and mixes at any rate.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/audio_mixer.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> image(data, data + size);  // exactly its bytes
  if (platform::soundFromWave(1, image.empty() ? nullptr : image.data(), image.size()) != 0) {
    if (size > 2) platform::setSoundFrequency(1, int32_t(data[size - 1] | data[size - 2] << 8) * 4);
    platform::playSound(1);
    std::vector<int16_t> pcm(2 * 512);
    platform::renderAudio(pcm.data(), 512);
    platform::freeSound(1);
  }
  return 0;
}
