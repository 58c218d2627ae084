// Sound in a browser: the page's AudioContext pulls the shared mixer, which
// mixes the soundtrack with the effects as on every host.
#include <emscripten.h>

#include "platform/core/audio_mixer.h"
#include "platform/platform.h"
#include "platform/web/host_js.h"

namespace platform {

// A page without WebAudio still plays, silently: the game needs no sound.
int32_t initSound() {
  yule_openAudio(MixRate);
  return 1;
}

}  // namespace platform

// The page's audio callback: `frames` stereo frames of the mix.
extern "C" EMSCRIPTEN_KEEPALIVE void yule_renderAudio(int16_t* stereo, int32_t frames) {
  platform::renderAudio(stereo, frames);
}
