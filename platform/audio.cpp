// STAND-IN: replaced by the mixer, the unpacker and the music player.
#include "platform/platform.h"
namespace platform {
int32_t soundFromWave(int32_t, const uint8_t*, size_t) { return 0; }
void setSoundFrequency(int32_t, int32_t) {}
void playSound(int32_t) {}
void freeSound(int32_t) {}
uint8_t* allocBuffer(int32_t, int32_t) { return nullptr; }
int32_t unpackBlob(const uint8_t*, size_t, uint8_t*, size_t) { return 0; }
int32_t loadModule(const uint8_t*, int32_t) { return 0; }
void playModule() {}
void setModuleVolume(int32_t) {}
void stopModule() {}
}  // namespace platform
