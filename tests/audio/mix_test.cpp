// How the effects and the music sound together, measured on the game's own
// waves through the game's own mixer: where each effect's energy lies, how
// loud it is, how a replay is cut off, and that no mix ever clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "media/assets.h"
#include "media/catalogue.h"
#include "platform/core/audio_mixer.h"
#include "platform/platform.h"
#include "tests/support/audio_fft.h"
#include "tests/support/audio_render.h"

namespace {

using audio_test::render;

using namespace platform;
using Signal = std::vector<double>;  // one channel, full scale is 1

constexpr double Full = 32768.0;
// The mix's ceiling: -1 dBFS.
const double Ceiling = std::pow(10.0, -1.0 / 20.0) * Full;

Signal left(const std::vector<int16_t>& pcm) {
  Signal s;
  for (size_t i = 0; i < pcm.size(); i += 2) s.push_back(pcm[i] / Full);
  return s;
}

// One effect as a player hears it, from its first frame to its last.
Signal played(int32_t sound) {
  playSound(sound);
  Signal s;
  while (soundVoiceActive(sound)) {
    const Signal block = left(render(64));
    s.insert(s.end(), block.begin(), block.end());
  }
  return s;
}

double peakOf(const std::vector<int16_t>& pcm) {
  int32_t peak = 0;
  for (int16_t v : pcm) peak = std::max(peak, std::abs(int32_t(v)));
  return peak;
}

int32_t largestStep(const std::vector<int16_t>& pcm) {
  int32_t step = 0;
  for (size_t i = 2; i < pcm.size(); ++i) step = std::max(step, std::abs(pcm[i] - pcm[i - 2]));
  return step;
}

double decibels(double ratio) { return 20.0 * std::log10(ratio); }

// The power at each frequency of a signal zero-padded to a power of two.
struct Spectrum {
  std::vector<double> power;
  double binHz = 0;
  double scale = 0;  // from summed power to mean square of the signal

  explicit Spectrum(const Signal& s) : power(audio_test::powerSpectrum(s)) {
    const size_t n = 2 * (power.size() - 1);
    binHz = double(MixRate) / double(n);
    scale = 2.0 / (double(n) * double(s.size()));
  }

  double total() const { return between(0.0, 1e9); }
  double between(double low, double high) const {
    double sum = 0;
    for (size_t k = 0; k < power.size(); ++k)
      if (double(k) * binHz >= low && double(k) * binHz < high) sum += power[k];
    return sum;
  }
  // The sum of the power weighted as the ear hears it (A-weighting).
  double heard() const {
    double sum = 0;
    for (size_t k = 1; k < power.size(); ++k)
      sum += power[k] * std::pow(audio_test::aWeight(double(k) * binHz), 2);
    return sum;
  }
  double strongestHz() const {
    size_t best = 1;
    for (size_t k = 1; k < power.size(); ++k)
      if (power[k] > power[best]) best = k;
    return double(best) * binHz;
  }
};

// The strongest frequency of `seconds` of the signal from `start`, windowed.
double pitchAt(const Signal& s, double start, double seconds) {
  const size_t from = size_t(start * MixRate), n = size_t(seconds * MixRate);
  Signal part(8 * n, 0.0);  // padded for a finer reading
  for (size_t i = 0; i < n && from + i < s.size(); ++i)
    part[i] = s[from + i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n)));
  return Spectrum(part).strongestHz();
}

// A-weighted loudness in dB over the whole sound.
double heardLevel(const Signal& s) {
  const Spectrum spectrum(s);
  return 10.0 * std::log10(spectrum.heard() * spectrum.scale);
}

// Where the sound stops being audible: the end of the last 10 ms that is
// within 40 dB of the loudest 10 ms.
double audibleSeconds(const Signal& s) {
  const size_t window = MixRate / 100;
  std::vector<double> level;
  for (size_t at = 0; at + window <= s.size(); at += window) {
    double sum = 0;
    for (size_t i = at; i < at + window; ++i) sum += s[i] * s[i];
    level.push_back(sum);
  }
  const double loudest = *std::max_element(level.begin(), level.end());
  size_t last = 0;
  for (size_t k = 0; k < level.size(); ++k)
    if (level[k] > loudest * 1e-4) last = k;
  return double(last + 1) * 0.01;
}

class Mix : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAudio();
    media::makeSounds();
  }
  void TearDown() override { resetAudio(); }

  void startMusic(int32_t level) {
    ASSERT_GT(audio_test::loadSoundtrack(), 0);
    playModule();
    setModuleVolume(level);
  }
};

TEST_F(Mix, EveryEffectPeaksNearMinusSixDbfs) {
  for (int32_t sound : {media::SoundJump, media::SoundPresent, media::SoundLost}) {
    SCOPED_TRACE(sound);
    playSound(sound);
    EXPECT_NEAR(decibels(peakOf(render(MixRate)) / Full), -6.0, 0.5);
  }
}

TEST_F(Mix, TheLostSoundFallsInTheRangeSmallSpeakersCarry) {
  const Signal lost = played(media::SoundLost);
  const Signal present = played(media::SoundPresent);
  const Spectrum spectrum(lost);
  EXPECT_GT(spectrum.between(300, 2000) / spectrum.total(), 0.5);
  EXPECT_NEAR(heardLevel(lost), heardLevel(present), 3.0);
  // A falling tone says something went wrong: at least a fifth down.
  const double start = pitchAt(lost, 0.0, 0.04), end = pitchAt(lost, 0.12, 0.04);
  EXPECT_GT(start, 1.5 * end) << start << " Hz falling to " << end << " Hz";
}

TEST_F(Mix, TheBoingIsShortAndMidPitched) {
  const Signal jump = played(media::SoundJump);
  const double audible = audibleSeconds(jump);
  EXPECT_GT(audible, 0.18);
  EXPECT_LT(audible, 0.32);
  for (double at = 0.0; at + 0.04 <= audible; at += 0.02) {
    const double pitch = pitchAt(jump, at, 0.04);
    EXPECT_GT(pitch, 280.0) << "at " << at << " s";
    EXPECT_LT(pitch, 720.0) << "at " << at << " s";
  }
}

TEST_F(Mix, AReplayNeverStepsMoreThanTheSoundItself) {
  for (int32_t sound : {media::SoundJump, media::SoundPresent, media::SoundLost}) {
    SCOPED_TRACE(sound);
    playSound(sound);
    const int32_t own = largestStep(render(MixRate));
    for (int32_t offset = MixRate / 200; offset < MixRate / 2; offset += MixRate / 100) {
      playSound(sound);
      std::vector<int16_t> pcm = render(offset);
      playSound(sound);
      const std::vector<int16_t> after = render(MixRate);
      pcm.insert(pcm.end(), after.begin(), after.end());
      ASSERT_LE(largestStep(pcm), own) << "replayed after " << offset << " frames";
    }
  }
}

TEST_F(Mix, NoMixOfTheMusicAndAllThreeEffectsClips) {
  for (int32_t level : {60, 100}) {
    ASSERT_NO_FATAL_FAILURE(startMusic(level));
    for (int32_t a = 0; a < 6; ++a)
      for (int32_t b = 0; b < 6; ++b) {
        render(MixRate / 7 + a * MixRate / 31);  // somewhere else in the song
        std::vector<int16_t> pcm;
        for (int32_t sound : {media::SoundJump, media::SoundPresent, media::SoundLost}) {
          playSound(sound);
          const std::vector<int16_t> part =
              render(sound == media::SoundJump ? b * MixRate / 100 : a * MixRate / 150);
          pcm.insert(pcm.end(), part.begin(), part.end());
        }
        const std::vector<int16_t> rest = render(MixRate / 2);
        pcm.insert(pcm.end(), rest.begin(), rest.end());
        ASSERT_LE(peakOf(pcm), Ceiling) << "level " << level << ", mix " << a << ", " << b;
      }
    resetAudio();
    media::makeSounds();
  }
  // Two effects over each other, 10 ms apart and more: the loud pairs.
  for (auto [first, second] :
       {std::pair{media::SoundJump, media::SoundLost}, {media::SoundPresent, media::SoundLost}})
    for (int32_t k = 0; k <= 60; ++k) {
      playSound(first);
      std::vector<int16_t> pcm = render(k * MixRate / 100);
      playSound(second);
      const std::vector<int16_t> rest = render(MixRate / 2);
      pcm.insert(pcm.end(), rest.begin(), rest.end());
      ASSERT_LE(peakOf(pcm), Ceiling) << "after " << k * 10 << " ms";
    }
}

TEST_F(Mix, ALoudMomentIsTurnedDownAndThenLetGo) {
  std::vector<uint8_t> loud = {'R', 'I', 'F',  'F',  0,   0,   0,    0,    'W', 'A', 'V',
                               'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                               1,   0,   0x11, 0x2B, 0,   0,   0x22, 0x56, 0,   0,   2,
                               0,   16,  0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
  const uint32_t samples = 11025 / 10;
  for (int i = 0; i < 4; ++i) loud[40 + size_t(i)] = uint8_t((samples * 2) >> (8 * i));
  for (uint32_t i = 0; i < samples; ++i) {  // a square wave at 9 of 10 of full scale
    const int16_t v = int16_t((i / 10) % 2 ? 29500 : -29500);
    loud.push_back(uint8_t(v)), loud.push_back(uint8_t(uint16_t(v) >> 8));
  }
  ASSERT_NE(soundFromWave(4, loud.data(), loud.size()), 0);
  playSound(media::SoundLost);
  const std::vector<int16_t> alone = render(MixRate / 5);
  playSound(4);
  playSound(media::SoundPresent);
  EXPECT_LE(peakOf(render(MixRate / 10)), Ceiling);
  render(MixRate);  // long after the loud moment
  playSound(media::SoundLost);
  EXPECT_EQ(render(MixRate / 5), alone);  // at full gain again, sample for sample
}

TEST_F(Mix, TheMusicSitsAFewDecibelsUnderTheEffects) {
  double effects = 0;
  for (int32_t sound : {media::SoundJump, media::SoundPresent, media::SoundLost}) {
    playSound(sound);
    effects += decibels(peakOf(render(MixRate)) / Full) / 3.0;
  }
  ASSERT_NO_FATAL_FAILURE(startMusic(60));
  const double music =
      decibels(peakOf(render(MixRate * 204 / 10)) / Full);  // the intro and the loop
  // Once 7.3 dB under them; 5 dB nearer is about where the two sit well.
  EXPECT_GT(music - effects, -3.0);
  EXPECT_LT(music - effects, -1.5);
}

}  // namespace
