// What the game's tests may ask the audio side, device or not.
#pragma once

#include <cstdint>

namespace platform {

// How many times playSound has started the sound since it was made.
int32_t soundPlayCount(int32_t sound);
// Whether the soundtrack is loaded, whether it plays, and its step (0..64).
bool moduleLoaded();
bool modulePlaying();
int32_t moduleStep();

}  // namespace platform
