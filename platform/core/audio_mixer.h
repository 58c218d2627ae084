// The mixer as tools and tests drive it without a device.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline constexpr int32_t MixRate = 44100;
// A replay of a sound still playing fades the old play out over these frames
// (5 ms), then starts the sound from its first sample.
inline constexpr int32_t ReplayFadeFrames = MixRate / 200;

// Mixes `frames` stereo frames exactly as the device's callback does, and
// moves every voice and the soundtrack on by as much.
void renderAudio(int16_t* stereo, int32_t frames);
// How many frames the mixer has made since start-up, device and offline.
int64_t mixedFrames();
// True while the sound's voice is still playing.
bool soundVoiceActive(int32_t sound);
// Releases every sound, the soundtrack and the buffers.
void resetAudio();

// Where the soundtrack stands: order and row; -1s when none is loaded.
struct ModulePosition {
  int32_t order = -1;
  int32_t row = -1;
};
ModulePosition modulePosition();

// Why the last loadModule refused its module, in words fit for a log; empty
// after one it accepted.
std::string moduleRefusal();

}  // namespace platform
