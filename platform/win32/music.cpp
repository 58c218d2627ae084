// Until our own module player plays the soundtrack, the Windows build plays
// it silent: the module is taken and the song runs without a sound.
#include <algorithm>

#include "platform/core/music_host.h"

namespace platform::music {

bool load(const uint8_t* module, int32_t length) { return module != nullptr && length > 0; }
bool start() { return true; }
void stop() {}
bool render(int16_t* stereo, int32_t frames) {
  std::fill(stereo, stereo + 2 * frames, int16_t{0});
  return true;
}
void level(int32_t, bool, bool) {}
void release() {}

}  // namespace platform::music
