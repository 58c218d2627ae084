// The three sounds as the mixer plays them, rendered offline with no device.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "media/assets.h"
#include "media/catalogue.h"
#include "platform/core/audio_mixer.h"
#include "platform/core/audio_probe.h"
#include "platform/platform.h"
#include "tests/support/audio_render.h"

namespace {

using audio_test::render;

using Bytes = std::vector<uint8_t>;
using namespace platform;

void put32(Bytes& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void put16(Bytes& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}

// A wave image in the game's layout: "fmt " at 12, the samples' chunk at 36.
Bytes wave(int bits, const std::vector<int>& samples, uint32_t rate = 11025, int channels = 1) {
  const uint32_t bytes = uint32_t(samples.size()) * uint32_t(bits / 8);
  Bytes f = {'R', 'I', 'F', 'F'};
  put32(f, 36 + bytes);
  for (char c : std::string("WAVEfmt ")) f.push_back(uint8_t(c));
  put32(f, 16);
  put16(f, 1);
  put16(f, uint32_t(channels));
  put32(f, rate);
  put32(f, rate * uint32_t(bits / 8 * channels));
  put16(f, uint32_t(bits / 8 * channels));
  put16(f, uint32_t(bits));
  for (char c : std::string("data")) f.push_back(uint8_t(c));
  put32(f, bytes);
  for (int s : samples) {
    if (bits == 8)
      f.push_back(uint8_t(s));
    else
      put16(f, uint32_t(uint16_t(int16_t(s))));
  }
  return f;
}

// Frames from playSound until the voice has fallen silent.
int32_t playedFrames(int32_t sound) {
  playSound(sound);
  int32_t frames = 0;
  while (soundVoiceActive(sound) && frames < 10 * MixRate) {
    render(1);
    ++frames;
  }
  return frames;
}

class Sounds : public ::testing::Test {
 protected:
  void SetUp() override { resetAudio(); }
  void TearDown() override { resetAudio(); }
};

TEST_F(Sounds, EachPlaysForItsLengthAtItsRate) {
  media::makeSounds();
  const struct {
    int32_t sound;
    int32_t frames;  // samples x 44100 / rate, rounded up
    double seconds;
  } cases[] = {
      {media::SoundJump, 22877, 0.519},    // 6225 samples at 12000
      {media::SoundPresent, 8832, 0.200},  // 2208 at 11025
      {media::SoundLost, 8096, 0.184},     // 2024 at 11025
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sound);
    const int32_t frames = playedFrames(c.sound);
    EXPECT_EQ(frames, c.frames);
    EXPECT_NEAR(double(frames) / MixRate, c.seconds, 0.0006);
    EXPECT_EQ(soundPlayCount(c.sound), 1);
  }
}

TEST_F(Sounds, TheEmbeddedWavesHaveTheirFormats) {
  const struct {
    const uint8_t* image;
    size_t size;
    int bits;
    uint32_t samples;
  } cases[] = {
      {embedded::soundJumpWav, embedded::soundJumpWavSize, 8, 6225},
      {embedded::soundPresentWav, embedded::soundPresentWavSize, 16, 2208},
      {embedded::soundLostWav, embedded::soundLostWavSize, 16, 2024},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.size, 44 + c.samples * uint32_t(c.bits / 8));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.image) + 12, 4), "fmt ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.image) + 36, 4), "data");
    EXPECT_EQ(c.image[16], 16);                        // fmt chunk size
    EXPECT_EQ(c.image[22], 1);                         // mono
    EXPECT_EQ(c.image[24] | c.image[25] << 8, 11025);  // rate
    EXPECT_EQ(c.image[34], c.bits);
  }
}

TEST_F(Sounds, OutputFollowsTheWaveAndStopsAtItsEnd) {
  // 8-bit 192 is 64 above the middle: 64 x 256 once widened.
  ASSERT_NE(soundFromWave(4, wave(8, std::vector<int>(100, 192)).data(), 144), 0);
  playSound(4);
  const auto pcm = render(500);
  EXPECT_EQ(pcm[0], 16384);
  EXPECT_EQ(pcm[1], 16384);  // the same on both sides
  int32_t loud = 0;
  for (size_t f = 0; f < 500; ++f)
    if (pcm[2 * f] != 0) ++loud;
  EXPECT_EQ(loud, 400);  // 100 samples at 11025 are 400 frames at 44100
  EXPECT_EQ(pcm[2 * 450], 0);
}

TEST_F(Sounds, AReplayCutsTheFirstOffAndStartsAgain) {
  std::vector<int> ramp(1000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int(i) * 20;
  const Bytes image = wave(16, ramp);
  ASSERT_NE(soundFromWave(2, image.data(), image.size()), 0);
  playSound(2);
  const auto alone = render(4000);
  playSound(2);
  const auto before = render(2000);  // halfway through
  playSound(2);
  playSound(2);  // again while fading: the fade goes on as it was
  // The first play fades out over 5 ms, going on from where it was...
  const auto fade = render(ReplayFadeFrames);
  EXPECT_NEAR(fade[0], before[before.size() - 2] + 20 / 4, 2);
  for (size_t f = 1; f < size_t(ReplayFadeFrames); ++f) EXPECT_LT(fade[2 * f], fade[2 * f - 2] + 5);
  EXPECT_LT(fade[fade.size() - 2], 200);
  // ...then the sound plays from its first sample, whole and alone.
  const auto pcm = render(4000);
  for (size_t i = 0; i < pcm.size(); ++i) ASSERT_EQ(pcm[i], alone[i]) << "frame " << i / 2;
  EXPECT_EQ(soundPlayCount(2), 4);
  EXPECT_FALSE(soundVoiceActive(2));

  // A replay in the play's last frames, mixed a frame at a time: the fade
  // runs past the end, and the sound still starts again.
  playSound(2);
  render(3999);
  playSound(2);
  for (int32_t f = 0; f < ReplayFadeFrames; ++f) render(1);
  EXPECT_EQ(render(4000), alone);
}

TEST_F(Sounds, RateChangesPitchAndLength) {
  const Bytes image = wave(16, std::vector<int>(1000, 1000));
  ASSERT_NE(soundFromWave(5, image.data(), image.size()), 0);
  EXPECT_EQ(playedFrames(5), 4000);
  setSoundFrequency(5, 22050);
  EXPECT_EQ(playedFrames(5), 2000);
  setSoundFrequency(5, 44100);
  EXPECT_EQ(playedFrames(5), 1000);
  // Numbers that hold nothing are ignored.
  setSoundFrequency(6, 8000);
  playSound(6);
  EXPECT_EQ(soundPlayCount(6), 0);
  EXPECT_FALSE(soundVoiceActive(6));
}

TEST_F(Sounds, FreeingStopsAndEmptiesTheNumber) {
  const Bytes image = wave(16, std::vector<int>(1000, 1000));
  ASSERT_NE(soundFromWave(1, image.data(), image.size()), 0);
  playSound(1);
  render(10);
  freeSound(1);
  const auto pcm = render(10);
  for (int16_t s : pcm) EXPECT_EQ(s, 0);
  playSound(1);
  EXPECT_EQ(soundPlayCount(1), 0);
  freeSound(1);  // again: nothing happens
}

TEST_F(Sounds, ANewWaveReplacesTheOldOne) {
  const Bytes loud = wave(16, std::vector<int>(1000, 1000));
  const Bytes quiet = wave(16, std::vector<int>(10, 7));
  ASSERT_NE(soundFromWave(3, loud.data(), loud.size()), 0);
  playSound(3);
  ASSERT_NE(soundFromWave(3, quiet.data(), quiet.size()), 0);
  EXPECT_FALSE(soundVoiceActive(3));  // the old one is gone, playing or not
  EXPECT_EQ(soundPlayCount(3), 0);
  EXPECT_EQ(playedFrames(3), 40);
}

TEST_F(Sounds, TheChunkAfterFmtIsTakenWhateverItsName) {
  Bytes image = wave(16, std::vector<int>(10, 300));
  std::copy_n("smpl", 4, image.begin() + 36);
  ASSERT_NE(soundFromWave(1, image.data(), image.size()), 0);
  EXPECT_EQ(playedFrames(1), 40);
  // Stereo is folded to one voice.
  const Bytes stereo = wave(16, {100, 300, 100, 300}, 11025, 2);
  ASSERT_NE(soundFromWave(2, stereo.data(), stereo.size()), 0);
  playSound(2);
  EXPECT_EQ(render(1)[0], 200);
}

TEST_F(Sounds, BadWavesMakeNothing) {
  const Bytes good = wave(16, std::vector<int>(100, 5));
  auto with = [&](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  auto set32 = [](Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  const struct {
    const char* name;
    Bytes image;
  } cases[] = {
      {"empty", {}},
      {"only the RIFF header", Bytes(good.begin(), good.begin() + 12)},
      {"cut inside fmt", Bytes(good.begin(), good.begin() + 30)},
      {"cut before the samples' size", Bytes(good.begin(), good.begin() + 38)},
      {"samples cut short", Bytes(good.begin(), good.end() - 1)},
      {"not RIFF", with([](Bytes& b) { b[0] = 'X'; })},
      {"no fmt at 12", with([](Bytes& b) { b[12] = 'F'; })},
      {"fmt smaller than 16", with([&](Bytes& b) { set32(b, 16, 14); })},
      {"fmt larger than the image", with([&](Bytes& b) { set32(b, 16, 0xFFFFFFF0u); })},
      {"samples larger than the image", with([&](Bytes& b) { set32(b, 40, 0xFFFFFFFFu); })},
      {"not PCM", with([](Bytes& b) { b[20] = 3; })},
      {"no channels", with([](Bytes& b) { b[22] = 0; })},
      {"rate 0", with([&](Bytes& b) { set32(b, 24, 0); })},
      {"24-bit", with([](Bytes& b) { b[34] = 24; })},
      {"no samples", with([&](Bytes& b) {
         set32(b, 40, 0);
         b.resize(44);
       })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(soundFromWave(7, good.data(), good.size()), 0);
    // Exactly the image's bytes, in a buffer of their own: no read beyond.
    std::vector<uint8_t> exact(c.image);
    EXPECT_EQ(soundFromWave(7, exact.empty() ? nullptr : exact.data(), exact.size()), 0);
    playSound(7);
    EXPECT_EQ(soundPlayCount(7), 0);  // the old sound was released too
  }
  EXPECT_EQ(soundFromWave(-1, good.data(), good.size()), 0);
}

}  // namespace
