// Sounds, the soundtrack player, and the mixer every host shares. Everything
// the host's audio thread touches changes only under the mixer's lock, so
// the game's calls stay lock-free to their callers.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/core/audio_mixer.h"
#include "platform/core/audio_probe.h"
#include "platform/core/jcalg1.h"
#include "platform/core/resampler.h"
#include "platform/core/xm_player.h"
#include "platform/platform.h"

namespace platform {
namespace {

// Sound rates outside MinRate..MaxRate are refused by readWave and clamped by setSoundFrequency.
constexpr int32_t MinRate = 100;
constexpr int32_t MaxRate = 200000;
constexpr int32_t FullStep = 64;
// The largest run mixed at once: mixChunk's buffers are sized for it, so mixLocked splits longer
// requests.
constexpr int32_t ChunkFrames = 1024;
// The mix never goes past -1 dBFS: a louder moment is turned down at once and
// let back up over about 50 ms.
constexpr float LimitPeak = 29204.0f;
// The share of the gap back to gain 1 recovered each frame, one over a twentieth of MixRate
// frames.
constexpr float LimitRelease = 1.0f / (MixRate / 20);
// A gain above this snaps to exactly 1, so limit's untouched fast path can be taken again.
constexpr float LimitRestored = 0.9999f;

struct Sound {
  std::vector<int16_t> wave;  // the samples, padded for the resampler
  size_t length = 0;          // how many samples
  int32_t rate = 0;
  // The upper 32 bits are the sample index and the lower 32 the fraction; increment is added once
  // per output frame.
  uint64_t position = 0;  // 32.32 fixed point, in samples
  uint64_t increment = 0;
  bool playing = false;
  int32_t plays = 0;
  int32_t fadeLeft = 0;  // frames until a play being cut off is silent
};

struct Audio {
  std::map<int32_t, Sound> sounds;
  // Buffers handed out by allocBuffer, owned here until the bank is allocated again or audio is
  // reset.
  std::map<int32_t, std::unique_ptr<uint8_t[]>> banks;
  std::unique_ptr<xm::Player> player;  // the soundtrack, once loaded
  std::string refusal;                 // why the last module was not
  bool playing = false;
  int32_t step = FullStep;
  // Frames asked of renderAudio, counted even while held or muted; releaseLocked does not reset
  // it.
  int64_t mixed = 0;
  float limitGain = 1.0f;
  bool muted = false;  // heard as silence, though everything plays on
  bool held = false;   // silence, and nothing moves on
};

Audio audio;
std::mutex mixerMutex;
struct MixerLock {
  std::lock_guard<std::mutex> hold{mixerMutex};
};

std::atomic<SoundRelay> relay{nullptr};

// Each public call below passes its order only after its lock scope has closed, so a relay that
// calls back into these functions does not find mixerMutex held by its own thread.
void pass(SoundCall call, int32_t sound = 0, int32_t value = 0, const uint8_t* bytes = nullptr,
          size_t size = 0) {
  if (const SoundRelay r = relay.load()) r(SoundOrder{call, sound, value, bytes, size});
}

// Source samples stepped per output frame in 32.32: a rate equal to MixRate gives exactly 1 << 32,
// one sample a frame.
uint64_t incrementFor(int32_t rate) { return (uint64_t(uint32_t(rate)) << 32) / uint64_t(MixRate); }

int16_t clamp16(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

uint32_t read32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The sound's wave at a 32.32 position, through the resampler the
// soundtrack plays through too.
int32_t sampleAt(const Sound& s, uint64_t position) {
  return resampler::at(resampler::kernel(), s.wave.data() + resampler::Pad, position);
}

// A replay first fades the old play out, then starts from the first sample:
// one voice, never two plays at once, and no step that would click.
void mixVoice(Sound& s, int32_t* mix, int32_t frames) {
  if (!s.playing) return;
  const uint64_t end = uint64_t(s.length) << 32;
  int32_t f = 0;
  // While a replay's fade runs, the old play goes on at a weight falling from fadeLeft /
  // ReplayFadeFrames toward 0, as silence once past its end; when the fade ends the position
  // rewinds to 0.
  for (; f < frames && s.fadeLeft > 0; ++f) {
    const int32_t v = s.position < end ? sampleAt(s, s.position) : 0;
    const int32_t faded = int32_t(int64_t(v) * s.fadeLeft / ReplayFadeFrames);
    mix[2 * f] += faded;
    mix[2 * f + 1] += faded;
    s.position += s.increment;
    if (--s.fadeLeft == 0) s.position = 0;
  }
  // A ceiling division: the count of frames whose position stays below end. With end 10 << 32,
  // position 9.5 << 32 and increment 1 << 32 it is 1, so only the frame at 9.5 is read.
  const uint64_t left = s.position < end ? (end - s.position + s.increment - 1) / s.increment : 0;
  const int32_t last = int32_t(std::min<uint64_t>(uint64_t(frames), uint64_t(f) + left));
  for (; f < last; ++f) {
    const int32_t v = sampleAt(s, s.position);
    mix[2 * f] += v;
    mix[2 * f + 1] += v;
    s.position += s.increment;
  }
  if (s.position >= end && s.fadeLeft == 0) s.playing = false;
}

// Brings the mix into 16 bits without clipping: below the limit it passes
// untouched, above it the gain drops just enough and then recovers.
void limit(const int32_t* mix, int16_t* out, int32_t frames) {
  float gain = audio.limitGain;
  int32_t loudest = 0;
  for (int32_t i = 0; i < 2 * frames; ++i) loudest = std::max(loudest, std::abs(mix[i]));
  // With gain at 1 and every sample at or under LimitPeak, which is below 32767, the mix casts
  // straight to 16 bits.
  if (gain == 1.0f && float(loudest) <= LimitPeak) {
    for (int32_t i = 0; i < 2 * frames; ++i) out[i] = int16_t(mix[i]);
    return;
  }
  for (int32_t f = 0; f < frames; ++f) {
    const int32_t left = mix[2 * f], right = mix[2 * f + 1];
    const float peak = float(std::max(std::abs(left), std::abs(right)));
    // The gain drops at once to what brings this frame to LimitPeak: a peak of 58408 at gain 1
    // gives 0.5.
    if (peak * gain > LimitPeak) gain = LimitPeak / peak;
    if (gain == 1.0f) {
      out[2 * f] = clamp16(left);
      out[2 * f + 1] = clamp16(right);
      continue;
    }
    out[2 * f] = int16_t(float(left) * gain);
    out[2 * f + 1] = int16_t(float(right) * gain);
    // Each frame closes a LimitRelease share of the gap to 1, so from 0.5 the next frame's gain is
    // 0.5 + 0.5 * LimitRelease.
    gain += (1.0f - gain) * LimitRelease;
    if (gain > LimitRestored) gain = 1.0f;
  }
  audio.limitGain = gain;
}

// Mixes one chunk; the caller holds the lock.
void mixChunk(int16_t* out, int32_t frames) {
  // Voices sum in 32 bits, so several loud sounds cannot wrap before the limiter.
  std::array<int32_t, 2 * ChunkFrames> mix{};
  if (audio.player && audio.playing) {
    std::array<int32_t, 2 * ChunkFrames> song{};
    audio.player->render(song.data(), frames);
    for (int32_t i = 0; i < 2 * frames; ++i)
      mix[size_t(i)] = clamp16(song[size_t(i)]) * audio.step / FullStep;
  }
  for (auto& [number, s] : audio.sounds) mixVoice(s, mix.data(), frames);
  limit(mix.data(), out, frames);
}

void mixLocked(int16_t* out, int32_t frames) {
  audio.mixed += frames;
  // Held returns silence without rendering, so neither the song nor any sound advances.
  if (audio.held) {
    std::fill(out, out + 2 * frames, int16_t{0});
    return;
  }
  while (frames > 0) {
    const int32_t n = std::min(frames, ChunkFrames);
    mixChunk(out, n);
    // Muted still mixes each chunk, so the song, the voices and the limiter's gain move on as if
    // heard.
    if (audio.muted) std::fill(out, out + 2 * n, int16_t{0});
    out += 2 * n;
    frames -= n;
  }
}

// Leaves mixed and refusal as they are; every sound, bank and player is freed and every other
// field returns to its first value.
void releaseLocked() {
  audio.sounds.clear();
  audio.banks.clear();
  audio.player.reset();
  audio.playing = false;
  audio.step = FullStep;
  audio.limitGain = 1.0f;
  audio.muted = false;
  audio.held = false;
}

// The samples of a RIFF WAVE image: "fmt " at 12, and whatever chunk follows
// it taken as the samples, read no further than `size` allows.
bool readWave(const uint8_t* image, size_t size, Sound& sound) {
  // A size of at least 28 keeps size - 20 from wrapping in the fmtSize check.
  if (image == nullptr || size < 28) return false;
  if (std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 12, "fmt ", 4) != 0) return false;
  const uint32_t fmtSize = read32(image + 16);
  if (fmtSize < 16 || fmtSize > size - 20) return false;
  const uint8_t* fmt = image + 20;
  const uint16_t tag = read16(fmt);
  const uint16_t channels = read16(fmt + 2);
  const uint32_t rate = read32(fmt + 4);
  const uint16_t bits = read16(fmt + 14);
  if (tag != 1 || channels < 1 || channels > 2 || (bits != 8 && bits != 16)) return false;
  if (rate < uint32_t(MinRate) || rate > uint32_t(MaxRate)) return false;
  // The fmt chunk is padded to even length: fmtSize 17 puts the next chunk's header at 20 + 17 + 1
  // = 38.
  const size_t dataAt = 20 + size_t(fmtSize) + (fmtSize & 1u);
  // The next chunk's id is not read; only its length at dataAt + 4, bounded by the bytes that
  // remain, is used.
  if (dataAt > size || size - dataAt < 8) return false;
  const uint32_t dataSize = read32(image + dataAt + 4);
  if (dataSize > size - dataAt - 8) return false;
  const uint8_t* data = image + dataAt + 8;
  const size_t frameBytes = size_t(channels) * (bits / 8);
  // Trailing bytes short of a whole frame are dropped: 16-bit stereo has 4-byte frames, so
  // dataSize 10 gives 2 samples.
  const size_t count = dataSize / frameBytes;
  if (count == 0) return false;
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) {
    int32_t sum = 0;
    for (size_t c = 0; c < channels; ++c) {
      const uint8_t* p = data + i * frameBytes + c * (bits / 8);
      // 8-bit samples are unsigned around 128 and widened by 256 (255 gives 32512); the channels
      // are averaged into one mono sample.
      sum += bits == 8 ? (int32_t(p[0]) - 128) * 256 : int32_t(int16_t(read16(p)));
    }
    samples[i] = int16_t(sum / channels);
  }
  sound.wave = resampler::padded(samples);
  sound.length = count;
  sound.rate = int32_t(rate);
  sound.increment = incrementFor(sound.rate);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- mixer

void renderAudio(int16_t* stereo, int32_t frames) {
  if (stereo == nullptr || frames <= 0) return;
  MixerLock g;
  mixLocked(stereo, frames);
}

int64_t mixedFrames() {
  MixerLock g;
  return audio.mixed;
}

bool soundVoiceActive(int32_t sound) {
  MixerLock g;
  const auto it = audio.sounds.find(sound);
  return it != audio.sounds.end() && it->second.playing;
}

void resetAudio() {
  {
    MixerLock g;
    releaseLocked();
  }
  pass(SoundCall::Reset);
}

// ---------------------------------------------------------------- probes

int32_t soundPlayCount(int32_t sound) {
  MixerLock g;
  const auto it = audio.sounds.find(sound);
  return it == audio.sounds.end() ? 0 : it->second.plays;
}

bool moduleLoaded() {
  MixerLock g;
  return audio.player != nullptr;
}

bool modulePlaying() {
  MixerLock g;
  return audio.playing;
}

int32_t moduleStep() {
  MixerLock g;
  return audio.step;
}

ModulePosition modulePosition() {
  MixerLock g;
  if (!audio.player) return {};
  return {audio.player->order(), audio.player->row()};
}

std::string moduleRefusal() {
  MixerLock g;
  return audio.refusal;
}

// ---------------------------------------------------------------- sounds

int32_t soundFromWave(int32_t sound, const uint8_t* image, size_t size) {
  if (sound < 0) return 0;
  Sound made;
  const bool ok = readWave(image, size, made);
  {
    MixerLock g;
    // The old sound goes even when the new wave is refused, and the order is relayed either way.
    audio.sounds.erase(sound);
    if (ok) audio.sounds.emplace(sound, std::move(made));
  }
  pass(SoundCall::Wave, sound, 0, image, size);
  return ok ? 1 : 0;
}

void setSoundFrequency(int32_t sound, int32_t samplesPerSecond) {
  {
    MixerLock g;
    const auto it = audio.sounds.find(sound);
    if (it == audio.sounds.end()) return;
    // The rate is clamped here, while the relay is passed the value as asked.
    it->second.rate = std::clamp(samplesPerSecond, MinRate, MaxRate);
    it->second.increment = incrementFor(it->second.rate);
  }
  pass(SoundCall::Frequency, sound, samplesPerSecond);
}

void playSound(int32_t sound) {
  {
    MixerLock g;
    const auto it = audio.sounds.find(sound);
    if (it == audio.sounds.end()) return;
    Sound& s = it->second;
    // A sound not playing starts at 0; one playing begins a fade whose end rewinds it; a call
    // during a fade joins the restart already due.
    if (!s.playing) {
      s.position = 0;
      s.playing = true;
    } else if (s.fadeLeft == 0) {
      s.fadeLeft = ReplayFadeFrames;
    }
    ++s.plays;
  }
  pass(SoundCall::Play, sound);
}

void freeSound(int32_t sound) {
  {
    MixerLock g;
    audio.sounds.erase(sound);
  }
  pass(SoundCall::Free, sound);
}

// ---------------------------------------------------------------- soundtrack

uint8_t* allocBuffer(int32_t bank, int32_t size) {
  if (size <= 0) return nullptr;
  MixerLock g;
  // The old buffer is freed before the new one is made, so a failed allocation leaves the bank
  // empty.
  audio.banks.erase(bank);
  // The buffer is zero-filled; its address stays valid until the bank is allocated again or audio
  // is reset.
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size_t(size)]());
  if (!buffer) return nullptr;
  uint8_t* address = buffer.get();
  audio.banks[bank] = std::move(buffer);
  return address;
}

int32_t unpackBlob(const uint8_t* blob, size_t blobSize, uint8_t* destination,
                   size_t destinationSize) {
  return jcalg1::unpack(blob, blobSize, destination, destinationSize);
}

// The module is read into the player's own form before the lock is taken:
// the mixing thread never waits for a load.
int32_t loadModule(const uint8_t* module, int32_t length) {
  xm::Module read;
  // An empty refusal means the module was accepted; a null module or a non-positive length is
  // refused as "no module".
  std::string refusal = module == nullptr || length <= 0 ? "no module"
                                                         : xm::load(module, size_t(length), read);
  std::unique_ptr<xm::Player> player;
  if (refusal.empty()) player = std::make_unique<xm::Player>(std::move(read));
  const bool accepted = player != nullptr;
  {
    MixerLock g;
    std::swap(audio.player, player);  // the old player goes once the lock is let go
    audio.refusal = std::move(refusal);
    // A new or refused module leaves nothing playing and the volume back at full.
    audio.playing = false;
    audio.step = FullStep;
  }
  pass(SoundCall::Module, 0, 0, module, length > 0 ? size_t(length) : 0);
  return accepted ? 1 : 0;
}

void playModule() {
  {
    MixerLock g;
    if (!audio.player || audio.playing) return;
    audio.player->start();
    audio.playing = true;
  }
  pass(SoundCall::PlayModule);
}

void setModuleVolume(int32_t level) {
  {
    MixerLock g;
    if (!audio.player) return;
    // Level 0..100 maps to step 0..64 rounded down: 50 gives 32, 99 gives 63, and 150 is held at
    // 64.
    audio.step = std::clamp(level, 0, 100) * FullStep / 100;
  }
  pass(SoundCall::ModuleVolume, 0, level);
}

void stopModule() {
  {
    MixerLock g;
    // The player is kept; the song is not rendered until playModule starts it again.
    audio.playing = false;
  }
  pass(SoundCall::StopModule);
}

// ---------------------------------------------------------------- mixer

void muteAudio(int32_t on) {
  {
    MixerLock g;
    audio.muted = on != 0;
  }
  pass(SoundCall::Mute, 0, on);
}

void holdAudio(int32_t on) {
  {
    MixerLock g;
    audio.held = on != 0;
  }
  pass(SoundCall::Hold, 0, on);
}

// ---------------------------------------------------------------- a copy elsewhere

void relaySounds(SoundRelay to) { relay.store(to); }

// Replays a relayed order through the same public calls, which relay it onward in turn if a relay
// is set here.
void obey(const SoundOrder& o) {
  switch (o.call) {
    case SoundCall::Wave:
      soundFromWave(o.sound, o.bytes, o.size);
      break;
    case SoundCall::Frequency:
      setSoundFrequency(o.sound, o.value);
      break;
    case SoundCall::Play:
      playSound(o.sound);
      break;
    case SoundCall::Free:
      freeSound(o.sound);
      break;
    case SoundCall::Module:
      // A size too large for int32_t becomes 0, which loadModule refuses as "no module".
      loadModule(o.bytes, o.size <= size_t(INT32_MAX) ? int32_t(o.size) : 0);
      break;
    case SoundCall::PlayModule:
      playModule();
      break;
    case SoundCall::ModuleVolume:
      setModuleVolume(o.value);
      break;
    case SoundCall::StopModule:
      stopModule();
      break;
    case SoundCall::Mute:
      muteAudio(o.value);
      break;
    case SoundCall::Hold:
      holdAudio(o.value);
      break;
    case SoundCall::Reset:
      resetAudio();
      break;
  }
}

}  // namespace platform
