// The mixer as the page's audio thread runs it: a WebAssembly program of its
// own, fed the game's sound calls in order (see relaySounds) and pulled a
// render quantum at a time, so an effect is mixed the moment its call
// arrives rather than behind a queue of mix made ahead on the page.
#include <emscripten.h>

#include <cstdlib>

#include "platform/core/audio_mixer.h"

extern "C" {

// Room for an order's bytes; the worklet writes them there before obeying.
EMSCRIPTEN_KEEPALIVE uint8_t* yule_mixRoom(int32_t size) {
  return static_cast<uint8_t*>(std::malloc(size_t(size > 0 ? size : 1)));
}

// Obeys an order, then lets its bytes go: the mixer keeps its own copies.
EMSCRIPTEN_KEEPALIVE void yule_mixObey(int32_t call, int32_t sound, int32_t value, uint8_t* bytes,
                                       int32_t size) {
  platform::obey({platform::SoundCall(call), sound, value, bytes, size_t(size > 0 ? size : 0)});
  std::free(bytes);
}

// `frames` stereo frames of the mix, 16-bit, into `stereo`.
EMSCRIPTEN_KEEPALIVE void yule_mixRender(int16_t* stereo, int32_t frames) {
  platform::renderAudio(stereo, frames);
}

}  // extern "C"
