// The bytes of every picture, wave and the packed soundtrack, compiled into
// the program at build time by the makers under tools/.
#pragma once

#include <cstddef>
#include <cstdint>

#define YULE_EMBEDDED(name)    \
  extern const uint8_t name[]; \
  extern const size_t name##Size;

namespace embedded {
YULE_EMBEDDED(santaWalk0Bmp)
YULE_EMBEDDED(santaWalk1Bmp)
YULE_EMBEDDED(santaWalk2Bmp)
YULE_EMBEDDED(logBmp)
YULE_EMBEDDED(snowmanBmp)
YULE_EMBEDDED(signPostBmp)
YULE_EMBEDDED(insectBmp)
YULE_EMBEDDED(presentBmp)
YULE_EMBEDDED(snowStripBmp)
YULE_EMBEDDED(nightSkyBmp)
YULE_EMBEDDED(mountainsBmp)
YULE_EMBEDDED(mountainsMirroredBmp)
YULE_EMBEDDED(titlePictureBmp)
YULE_EMBEDDED(bigSantaBmp)

YULE_EMBEDDED(soundJumpWav)
YULE_EMBEDDED(soundPresentWav)
YULE_EMBEDDED(soundLostWav)

YULE_EMBEDDED(packedSoundtrack)
}  // namespace embedded

#undef YULE_EMBEDDED
