// Sound in a browser: the mix is made on the page's audio thread, by a copy
// of the shared mixer (platform/web/mix) that the game's sound calls are
// relayed to as they are made. The mixer here takes every call too, so each
// answers the game as on every host; nothing here is ever mixed.
#include <algorithm>
#include <cstdint>

#include "platform/core/audio_mixer.h"
#include "platform/platform.h"
#include "platform/web/audio.h"
#include "platform/web/host_js.h"

namespace platform {
namespace {

void relayToPage(const SoundOrder& o) {
  const int32_t size = int32_t(std::min<size_t>(o.size, INT32_MAX));
  yule_relaySound(int32_t(o.call), o.sound, o.value, o.bytes, size);
}

}  // namespace

// A page without WebAudio still plays, silently: the game needs no sound.
int32_t initSound() {
  if (yule_openAudio(MixRate) != 0) relaySounds(relayToPage);
  return 1;
}

void closeSound() {
  relaySounds(nullptr);
  yule_closeAudio();
}

}  // namespace platform
