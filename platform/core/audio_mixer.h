// The mixer as tools and tests drive it without a device, and as a host
// drives a copy of it on another thread (a browser's audio thread).
#pragma once

#include <cstddef>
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

// ---------------------------------------------------------------- a copy elsewhere

// Every call that changes what the mix will be, as made: obeyed in the same
// order by another mixer, it makes that one the same as this one.
enum class SoundCall : int32_t {
  Wave,          // soundFromWave(sound, bytes, size)
  Frequency,     // setSoundFrequency(sound, value)
  Play,          // playSound(sound)
  Free,          // freeSound(sound)
  Module,        // loadModule(bytes, size)
  PlayModule,    // playModule()
  ModuleVolume,  // setModuleVolume(value)
  StopModule,    // stopModule()
  Mute,          // muteAudio(value)
  Hold,          // holdAudio(value)
  Reset,         // resetAudio()
};
// The bytes are the caller's, good only during the relay's call.
struct SoundOrder {
  SoundCall call = SoundCall::Reset;
  int32_t sound = 0;
  int32_t value = 0;
  const uint8_t* bytes = nullptr;
  size_t size = 0;
};
using SoundRelay = void (*)(const SoundOrder&);
// Hands every such call to `relay` too, once this mixer has taken it, on the
// caller's thread; nullptr stops it.
void relaySounds(SoundRelay relay);
// Carries out an order as the call it stands for does; an order for no
// call we know does nothing.
void obey(const SoundOrder& order);

}  // namespace platform
