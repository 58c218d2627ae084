// The desktop's audio: one SDL audio device whose callback thread pulls the
// shared mixer, and libxmp as the music player the mixer mixes in. The
// mixer calls the player under its lock, so the callback never sees libxmp
// half changed.
#include <SDL.h>
#include <xmp.h>

#include <cstdlib>

#include "platform/core/audio_mixer.h"
#include "platform/core/music_host.h"
#include "platform/platform.h"
#include "platform/sdl/audio_device.h"

namespace platform {
namespace {

// The music sits 1 dB above the player's own level, nearer the effects.
constexpr int MusicLevel = 112;  // percent

SDL_AudioDeviceID device = 0;
bool startedAudioSubsystem = false;
bool deviceLeft = false;
xmp_context player = nullptr;
bool playerLoaded = false;

void SDLCALL deviceCallback(void*, Uint8* stream, int length) {
  renderAudio(reinterpret_cast<int16_t*>(stream), length / 4);
}

// The instruments are single cycles of 32 samples played high: a spline
// between them keeps the tones round where straight lines would buzz.
void setUpPlayer() {
  xmp_set_player(player, XMP_PLAYER_INTERP, XMP_INTERP_SPLINE);
  xmp_set_player(player, XMP_PLAYER_VOLUME, MusicLevel);
}

void unloadPlayer() {
  if (!playerLoaded) return;
  xmp_end_player(player);
  xmp_release_module(player);
  playerLoaded = false;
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

// ---------------------------------------------------------------- the music player

namespace music {

bool load(const uint8_t* module, int32_t length) {
  if (player == nullptr) player = xmp_create_context();
  if (player == nullptr) return false;
  unloadPlayer();
  if (xmp_load_module_from_memory(player, module, length) != 0) return false;
  if (xmp_start_player(player, MixRate, 0) != 0) {
    xmp_release_module(player);
    return false;
  }
  setUpPlayer();
  playerLoaded = true;
  return true;
}

bool start() {
  // A fresh start, not a restart: a restart keeps a pending pattern break.
  if (xmp_get_player(player, XMP_PLAYER_STATE) == XMP_STATE_PLAYING) xmp_end_player(player);
  if (xmp_start_player(player, MixRate, 0) != 0) return false;
  setUpPlayer();
  return true;
}

// The mixer stops asking for the song; the next start begins it afresh.
void stop() {}

bool render(int16_t* stereo, int32_t frames) {
  // A stopped player leaves the buffer as it was, so it starts silent.
  return xmp_play_buffer(player, stereo, frames * 4, 0) == 0;
}

// The mixer scales the song itself.
void level(int32_t, bool, bool) {}

void release() {
  if (player == nullptr) return;
  unloadPlayer();
  xmp_free_context(player);
  player = nullptr;
}

}  // namespace music

// ---------------------------------------------------------------- probes

bool moduleFacts(ModuleFacts& facts) {
  MixerLock g;
  if (!playerLoaded) return false;
  xmp_module_info info{};
  xmp_get_module_info(player, &info);
  const xmp_module* m = info.mod;
  if (m == nullptr) return false;
  facts = ModuleFacts{};
  facts.channels = m->chn;
  facts.instruments = m->ins;
  facts.samples = m->smp;
  facts.patterns = m->pat;
  facts.speed = m->spd;
  facts.tempo = m->bpm;
  facts.restart = m->rst;
  facts.title = m->name;
  for (int i = 0; i < m->len; ++i) facts.orders.push_back(m->xxo[i]);
  for (int i = 0; i < m->pat; ++i) facts.patternRows.push_back(m->xxp[i]->rows);
  for (int i = 0; i < m->chn; ++i) facts.channelPan.push_back(m->xxc[i].pan);
  for (int i = 0; i < m->smp; ++i) facts.sampleBits.push_back((m->xxs[i].flg & XMP_SAMPLE_16BIT) ? 16 : 8);
  for (int p = 0; p < m->pat; ++p) {
    const xmp_pattern* pattern = m->xxp[p];
    int32_t speed = 0;
    for (int c = 0; c < m->chn; ++c) {
      const xmp_track* track = m->xxt[pattern->index[c]];
      for (int r = 0; r < track->rows; ++r) {
        const xmp_event& e = track->event[r];
        if (e.fxt != 0 || e.fxp != 0) facts.effects.insert(e.fxt);
        if (e.f2t != 0 || e.f2p != 0) facts.effects.insert(e.f2t);
        if (r == 0 && e.fxt == 0x0F && e.fxp < 0x20) speed = e.fxp;
      }
    }
    facts.firstRowSpeed.push_back(speed);
  }
  return true;
}

ModulePosition modulePosition() {
  MixerLock g;
  if (!playerLoaded) return {};
  xmp_frame_info info{};
  xmp_get_frame_info(player, &info);
  return {info.pos, info.row};
}

}  // namespace platform
