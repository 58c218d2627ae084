// The soundtrack player's own promises, on every host these tests are built
// for (the desktop's compilers and WebAssembly): the module reader refuses
// what it cannot play without reading past the bytes it was given, the
// resampler leaves a tone's images 60 dB under it, a voice never reads past
// the sample it plays, and the title's mix is the same samples everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "media/assets.h"
#include "platform/core/audio_mixer.h"
#include "platform/core/jcalg1.h"
#include "platform/core/resampler.h"
#include "platform/core/xm_module.h"
#include "platform/core/xm_player.h"
#include "platform/platform.h"
#include "tests/support/audio_fft.h"
#include "tests/support/audio_render.h"

namespace {

std::vector<uint8_t> soundtrack() {
  std::vector<uint8_t> module(embedded::packedSoundtrackSize * 16);
  const int32_t n = jcalg1::unpack(embedded::packedSoundtrack, embedded::packedSoundtrackSize,
                                   module.data(), module.size());
  module.resize(size_t(std::max(n, 0)));
  return module;
}

TEST(ModuleReader, RefusesWhatItDoesNotPlayAndSaysWhy) {
  const std::vector<uint8_t> good = soundtrack();
  xm::Module m;
  ASSERT_EQ(xm::load(good.data(), good.size(), m), "");
  const struct {
    size_t at;
    uint8_t value;
    const char* reason;
  } damage[] = {
      {0, 'X', "not an XM module"},
      {58, 0x03, "XM version"},
      {68, 0, "0 channels"},
      {68, 33, "33 channels"},
      {74, 0, "Amiga"},
      {76, 0, "speed 0"},
      {64, 0, "order list of 0"},
      {72, 200, "200 instruments"},
  };
  for (const auto& d : damage) {
    std::vector<uint8_t> bytes = good;
    bytes[d.at] = d.value;
    EXPECT_NE(xm::load(bytes.data(), bytes.size(), m).find(d.reason), std::string::npos)
        << "byte " << d.at << " = " << int(d.value) << ": "
        << xm::load(bytes.data(), bytes.size(), m);
  }
  EXPECT_EQ(xm::load(nullptr, 100, m), "not an XM module");
}

// Every shorter piece of the module is refused, with a reason: nothing is
// read past its end (the sanitizer builds watch every read).
TEST(ModuleReader, EveryCutShortModuleIsRefused) {
  const std::vector<uint8_t> good = soundtrack();
  for (size_t size = 0; size < good.size(); ++size) {
    const std::vector<uint8_t> cut(good.begin(), good.begin() + long(size));
    xm::Module m;
    ASSERT_NE(xm::load(cut.data(), cut.size(), m), "") << "cut to " << size << " bytes";
  }
}

// The largest image of a tone at `hz` against the tone, in dB, from a
// Blackman-Harris window over `pcm`.
double imagesUnderTone(const std::vector<double>& pcm, double rate, double hz = 1000.0) {
  std::vector<double> w(pcm.size());
  for (size_t i = 0; i < w.size(); ++i) {
    const double x = 2.0 * std::numbers::pi * double(i) / double(w.size());
    w[i] = pcm[i] * (0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) -
                     0.01168 * std::cos(3 * x));
  }
  const std::vector<double> power = audio_test::powerSpectrum(w);
  const double bin = rate / double(2 * (power.size() - 1));
  double tone = 0, image = 0;
  for (size_t k = 0; k < power.size(); ++k) {
    const double at = double(k) * bin;
    if (std::abs(at - hz) < 40.0)
      tone = std::max(tone, power[k]);
    else if (at > 40.0)
      image = std::max(image, power[k]);
  }
  return 10.0 * std::log10(image / tone);
}

TEST(Resampler, ImagesOfAOneKilohertzToneLieSixtyDecibelsUnder) {
  // The soundtrack's way: a sample of a 1 kHz tone played at its own rate
  // (C-4's 8363 Hz, and a little higher), and the C-4 sample played high:
  // C-6, then B-7, the keyboard's highest note, which reads 2.9 samples an
  // output frame, and 4 a frame, the tone 21 kHz out, near the output's limit.
  const double b7 = 8363.0 * std::pow(2.0, 47.0 / 12.0) / platform::MixRate;
  const struct {
    double source, step;
  } cases[] = {{8363.0, 8363.0 / platform::MixRate},
               {11025.0, 11025.0 / platform::MixRate},
               {16726.0, 16726.0 / platform::MixRate},
               {8363.0, 4 * 8363.0 / platform::MixRate},
               {8363.0, b7},
               {8363.0, 4.0}};
  for (const auto& c : cases) {
    const double first = c.source / 4;  // clear of the lead-in
    std::vector<int16_t> tone(static_cast<size_t>(first + 16384 * c.step) + resampler::Taps);
    for (size_t i = 0; i < tone.size(); ++i)
      tone[i] = int16_t(
          std::lround(16000.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * double(i) / c.source)));
    const std::vector<int16_t> wave = resampler::padded(tone);
    const uint64_t step = uint64_t(c.step * 4294967296.0);
    std::vector<double> out;
    for (uint64_t at = uint64_t(first) << 32; out.size() < 16384; at += step)
      out.push_back(resampler::at(resampler::kernel(), wave.data() + resampler::Pad, at) / 32768.0);
    const double hz = 1000.0 * c.step * platform::MixRate / c.source;
    EXPECT_LT(imagesUnderTone(out, platform::MixRate, hz), -60.0)
        << c.source << " Hz at step " << c.step;
  }
}

// The effects' way: a 1 kHz wave at 11025 samples a second through the mixer.
TEST(Resampler, TheEffectsMixerLeavesImagesSixtyDecibelsUnder) {
  platform::resetAudio();
  const uint32_t count = 11025;
  std::vector<uint8_t> wav = {'R',  'I',  'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V',  'E',  'f', 'm',
                              't',  ' ',  16,  0,   0, 0, 1,  0, 1,   0,   0x11, 0x2B, 0,   0,
                              0x22, 0x56, 0,   0,   2, 0, 16, 0, 'd', 'a', 't',  'a'};
  for (int i = 0; i < 4; ++i) wav.push_back(uint8_t((count * 2) >> (8 * i)));
  for (uint32_t i = 0; i < count; ++i) {
    const int16_t v =
        int16_t(std::lround(12000.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 11025.0)));
    wav.push_back(uint8_t(v)), wav.push_back(uint8_t(uint16_t(v) >> 8));
  }
  ASSERT_NE(platform::soundFromWave(7, wav.data(), wav.size()), 0);
  platform::playSound(7);
  audio_test::render(platform::MixRate / 4);
  const std::vector<int16_t> pcm = audio_test::render(16384);
  std::vector<double> left;
  for (size_t i = 0; i < pcm.size(); i += 2) left.push_back(pcm[i] / 32768.0);
  EXPECT_LT(imagesUnderTone(left, platform::MixRate), -60.0);
  platform::resetAudio();
}

// One channel, one instrument of two samples at a constant level: a long
// one at 8192 for the notes below C-4, and a short one at 2048 for the rest,
// whose relative note takes every note it plays off the keyboard. Row 0 plays
// the long sample slowly, a row a tick; row 1's note changes the sample under
// the voice without moving it, some 20 samples in: past the short sample's
// end, within reach of the lead-out its wave is padded with.
xm::Module sampleChangedUnderTheVoice(bool shortLoops) {
  xm::Module m;
  m.channels = 1;
  m.speed = 1;
  m.orders = {0};
  xm::Pattern pattern;
  pattern.rows = 8;
  pattern.cells.resize(8);
  pattern.cells[0] = {12, 1, 0, 0, 0};
  pattern.cells[1] = {60, 0, 0, 0, 0};
  m.patterns = {pattern};
  xm::Instrument instrument;
  std::fill(instrument.sampleForNote.begin() + 48, instrument.sampleForNote.end(), uint8_t(1));
  xm::Sample longOne, shortOne;
  longOne.length = 4096;
  longOne.wave = resampler::padded(std::vector<int16_t>(4096, 8192));
  shortOne.length = 16;
  shortOne.wave = resampler::padded(std::vector<int16_t>(16, 2048));
  shortOne.relativeNote = 95;
  // Looped, it is an 8-sample loop from its start, laid out as the reader
  // lays one out: carried on to 16 samples, a position at 12 going back 8.
  shortOne.loops = shortLoops;
  shortOne.wrapAt = shortLoops ? 12 : 0;
  shortOne.wrapBy = shortLoops ? 8 : 0;
  instrument.samples = {longOne, shortOne};
  m.instruments = {instrument};
  return m;
}

// A voice left past the end of the sample it now plays goes back by whole
// loops into a looped one and plays its loop, or falls silent on an unlooped
// one: from the row's first frame, nothing past the wave read (the sanitizer
// builds watch every read).
TEST(SoundtrackPlayer, ASampleChangedUnderAVoicePastItsEndLoopsOrEnds) {
  constexpr int32_t Tick = 882;  // frames a tick at tempo 125
  for (const bool loops : {true, false}) {
    SCOPED_TRACE(loops ? "looped" : "unlooped");
    xm::Player player(sampleChangedUnderTheVoice(loops));
    std::vector<int32_t> before(2 * Tick, 0), after(6 * 2 * Tick, 0);
    player.render(before.data(), Tick);
    const int32_t longLevel = before.back();
    ASSERT_GT(longLevel, 0);
    player.render(after.data(), int32_t(after.size() / 2));
    ASSERT_EQ(player.row(), 6);
    // The same level a quarter of the long sample's: the short one's.
    const int32_t expected = loops ? longLevel / 4 : 0;
    const auto wrong =
        std::find_if(after.begin(), after.end(), [&](int32_t v) { return v != expected; });
    EXPECT_TRUE(wrong == after.end())
        << "frame " << (wrong - after.begin()) / 2 << " is " << *wrong << ", not " << expected;
  }
}

// 60 s of the title's mix hashed: one constant for gcc and clang on x86-64
// and for WebAssembly. A change of the player's sound changes it on purpose.
TEST(SoundtrackPlayer, TheTitlesMixIsTheSameSamplesOnEveryHost) {
  platform::resetAudio();
  ASSERT_GT(audio_test::loadSoundtrack(), 0);
  platform::playModule();
  platform::setModuleVolume(60);
  uint64_t hash = 1469598103934665603u;  // FNV-1a
  for (int32_t second = 0; second < 60; ++second)
    for (int16_t v : audio_test::render(platform::MixRate))
      for (uint8_t byte : {uint8_t(uint16_t(v)), uint8_t(uint16_t(v) >> 8)})
        hash = (hash ^ byte) * 1099511628211u;
  platform::resetAudio();
  EXPECT_EQ(hash, 640942115845231659u);
}

}  // namespace
