// The desktop's audio: one SDL audio device whose callback thread pulls the
// shared mixer, soundtrack and all.
#include <SDL.h>

#include <cstdlib>

#include "platform/core/audio_mixer.h"
#include "platform/platform.h"
#include "platform/sdl/audio_device.h"

namespace platform {
namespace {

SDL_AudioDeviceID device = 0;
bool startedAudioSubsystem = false;
bool deviceLeft = false;

void SDLCALL deviceCallback(void*, Uint8* stream, int length) {
  renderAudio(reinterpret_cast<int16_t*>(stream), length / 4);
}

// exit() from anywhere (Xlib's fatal-error path among them) frees the mixer's
// memory in the static destructors: the mixing thread must be gone first.
// Registered after the mixer was made, this runs before its destructor.
void closeAtExit() {
  if (!deviceLeft) closeAudioDevice();
}

}  // namespace

// ---------------------------------------------------------------- device

bool openAudioDevice() {
  if (device != 0) return true;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    startedAudioSubsystem = true;
  }
  SDL_AudioSpec want{};
  want.freq = MixRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = deviceCallback;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID opened = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (opened == 0) {
    if (startedAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    startedAudioSubsystem = false;
    return false;
  }
  device = opened;
  static const bool hooked = std::atexit(closeAtExit) == 0;
  (void)hooked;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void closeAudioDevice() {
  if (device != 0) {
    SDL_CloseAudioDevice(device);  // waits for the callback to finish
    device = 0;
  }
  if (startedAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  startedAudioSubsystem = false;
  resetAudio();
}

void leaveAudioDevice() {
  // Once this returns the callback is not running, and it is not called again.
  if (device != 0) SDL_PauseAudioDevice(device, 1);
  deviceLeft = true;
}

}  // namespace platform
