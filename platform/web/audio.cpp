// Sound in a browser: the page's AudioContext pulls the shared mixer for the
// sound effects, and the soundtrack plays through the page's module player,
// outside the mix; the mixer tells it every change of level, mute and hold.
#include <emscripten.h>

#include "platform/core/audio_mixer.h"
#include "platform/core/music_host.h"
#include "platform/platform.h"
#include "platform/web/host_js.h"

namespace platform {

// A page without WebAudio still plays, silently: the game needs no sound.
int32_t initSound() {
  yule_openAudio(MixRate);
  return 1;
}

namespace music {

bool load(const uint8_t* module, int32_t length) { return yule_musicLoad(module, length) != 0; }

bool start() {
  yule_musicStart();
  return true;
}

void stop() { yule_musicStop(); }

// The page's player mixes the song itself.
bool render(int16_t*, int32_t) { return false; }

void level(int32_t step, bool muted, bool held) {
  yule_musicLevel(step, muted ? 1 : 0, held ? 1 : 0);
}

void release() { yule_musicRelease(); }

}  // namespace music
}  // namespace platform

// The page's audio callback: `frames` stereo frames of the mix.
extern "C" EMSCRIPTEN_KEEPALIVE void yule_renderAudio(int16_t* stereo, int32_t frames) {
  platform::renderAudio(stereo, frames);
}
