// What the three effects sound like: each ends in its own silence, and none
// carries what resampling would turn into images or what folded back down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "media/assets.h"
#include "media/catalogue.h"
#include "platform/core/audio_mixer.h"
#include "platform/platform.h"
#include "tests/support/audio_fft.h"
#include "tests/support/audio_render.h"

namespace {

using audio_test::played;

double peakOf(const std::vector<double>& x, size_t from) {
  double peak = 0;
  for (size_t i = from; i < x.size(); ++i) peak = std::max(peak, std::abs(x[i]));
  return peak;
}

double decibels(double ratio) { return 20 * std::log10(std::max(ratio, 1e-9)); }

// The share of a signal's energy above `cutoff` hertz, in dB, over the whole
// signal: a sound that starts and ends in silence needs no window.
double energyAbove(const std::vector<double>& x, double rate, double cutoff) {
  const std::vector<double> power = audio_test::powerSpectrum(x);
  const double binHz = rate / double(2 * (power.size() - 1));
  double total = 0, above = 0;
  for (size_t k = 0; k < power.size(); ++k) {
    total += power[k];
    if (double(k) * binHz >= cutoff) above += power[k];
  }
  return 10 * std::log10(std::max(above / total, 1e-12));
}

// The samples of an embedded wave (the game's layout: samples at 44), as a
// fraction of full scale.
std::vector<double> samples(const uint8_t* wave, size_t size) {
  const int bits = wave[34];
  std::vector<double> x;
  for (size_t i = 44; i + size_t(bits / 8) <= size; i += size_t(bits / 8))
    x.push_back(bits == 8 ? (wave[i] - 128) / 128.0
                          : int16_t(wave[i] | wave[i + 1] << 8) / 32768.0);
  return x;
}

class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetAudio();
    media::makeSounds();
  }
  void TearDown() override { platform::resetAudio(); }
};

// The rate each sound is played at, as the game sets it.
const struct {
  const char* name;
  int32_t sound;
  double rate;
} effects[] = {
    {"jump", media::SoundJump, 12000},
    {"present", media::SoundPresent, 11025},
    {"lost", media::SoundLost, 11025},
};

TEST_F(Effects, EachDiesAwayToSilenceWithinItsLength) {
  for (const auto& e : effects) {
    SCOPED_TRACE(e.name);
    const std::vector<double> pcm = played(e.sound);
    ASSERT_GT(pcm.size(), size_t(platform::MixRate / 10));
    const double tail =
        decibels(peakOf(pcm, pcm.size() - platform::MixRate / 100) / peakOf(pcm, 0));
    EXPECT_LT(tail, -40) << "the last 10 ms against the peak";
  }
}

// Above the highest frequency a wave holds, everything the mixer gives is an
// image of the resampling; the waves keep the top of their band empty so that
// little is left to image.
TEST_F(Effects, LittleOfEachLiesAboveItsWavesHighestFrequency) {
  for (const auto& e : effects) {
    SCOPED_TRACE(e.name);
    EXPECT_LT(energyAbove(played(e.sound), platform::MixRate, e.rate / 2), -25);
  }
}

TEST(Waves, KeepTheTopFifthOfTheirBandEmpty) {
  const struct {
    const char* name;
    const uint8_t* wave;
    size_t size;
    double most;  // dB
  } waves[] = {
      // Eight bits leave the jump a floor of white rounding noise.
      {"jump", embedded::soundJumpWav, embedded::soundJumpWavSize, -30},
      {"present", embedded::soundPresentWav, embedded::soundPresentWavSize, -45},
      {"lost", embedded::soundLostWav, embedded::soundLostWavSize, -45},
  };
  for (const auto& w : waves) {
    SCOPED_TRACE(w.name);
    EXPECT_LT(energyAbove(samples(w.wave, w.size), 11025, 0.8 * 11025 / 2), w.most);
  }
}

}  // namespace
