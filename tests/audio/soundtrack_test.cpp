// The soundtrack: the module as the player reads it, its timing, its states
// and its volume steps, rendered offline with no device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "game/shell.h"
#include "media/assets.h"
#include "media/catalogue.h"
#include "model/records.h"
#include "platform/core/audio_mixer.h"
#include "platform/core/audio_probe.h"
#include "platform/platform.h"
#include "platform/probe/probe.h"
#include "platform/sdl/audio_device.h"
#include "tests/support/audio_render.h"

namespace {

using audio_test::render;
using audio_test::silent;

using namespace platform;

constexpr int32_t RowFrames = MixRate / 10;  // speed 5 at tempo 125: a row is 0.1 s

class Soundtrack : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAudio();
    buffer_ = allocBuffer(media::SoundtrackBank, media::SoundtrackBufferSize);
    ASSERT_NE(buffer_, nullptr);
    length_ = unpackBlob(embedded::packedSoundtrack, embedded::packedSoundtrackSize, buffer_,
                         media::SoundtrackBufferSize);
    ASSERT_GT(length_, 0);
    ASSERT_EQ(loadModule(buffer_, length_), 1);
  }
  void TearDown() override { resetAudio(); }

  uint8_t* buffer_ = nullptr;
  int32_t length_ = 0;
};

TEST_F(Soundtrack, TheModuleHasItsShape) {
  EXPECT_LE(length_, media::SoundtrackBufferSize);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer_), 17), "Extended Module: ");
  probe::ModuleFacts m;
  ASSERT_TRUE(probe::moduleFacts(buffer_, size_t(length_), m));
  EXPECT_EQ(m.channels, 4);
  EXPECT_EQ(m.instruments, 9);
  EXPECT_EQ(m.samples, 9);
  EXPECT_EQ(buffer_[70] | buffer_[71] << 8, 5);
  EXPECT_EQ(m.patterns, 5);
  EXPECT_EQ(m.patternRows, std::vector<int32_t>(5, 64));
  EXPECT_EQ(m.orders, (std::vector<int32_t>{4, 0, 1, 2, 3}));
  EXPECT_EQ(m.restart, 0);
  EXPECT_EQ(m.speed, 5);
  EXPECT_EQ(m.tempo, 125);
  EXPECT_EQ(m.channelPan, std::vector<int32_t>(4, 0x80));
  EXPECT_EQ(m.sampleBits, std::vector<int32_t>(9, 8));
  EXPECT_EQ(m.title, "");
  // Arpeggio, portamento down, tone portamento, vibrato, vibrato with volume
  // slide, set volume, position jump, pattern break, set speed: no others.
  EXPECT_EQ(m.effects, (std::set<int32_t>{0x0, 0x2, 0x3, 0x4, 0x6, 0xC, 0xB, 0xD, 0xF}));
  EXPECT_EQ(m.firstRowSpeed[0], 5);
  EXPECT_EQ(m.firstRowSpeed[4], 5);
}

TEST_F(Soundtrack, LoadingLeavesItStoppedAtFullStep) {
  EXPECT_TRUE(moduleLoaded());
  EXPECT_FALSE(modulePlaying());
  EXPECT_EQ(moduleStep(), 64);
  EXPECT_TRUE(silent(render(4410)));
}

// Where the song should be in the middle of its k-th row of playing.
ModulePosition expectedAt(int32_t k) {
  if (k < 12) return {0, k};
  const int32_t loop = (k - 12) % 192;
  return {1 + loop / 48, loop % 48};
}

TEST_F(Soundtrack, IntroOnceThenTheLoopForever) {
  playModule();
  render(RowFrames / 2);
  // The intro, then the 192-row loop twice and into a third time.
  for (int32_t k = 0; k < 12 + 2 * 192 + 30; ++k) {
    const ModulePosition at = modulePosition();
    const ModulePosition want = expectedAt(k);
    ASSERT_EQ(at.order, want.order) << "row " << k << " (" << 0.1 * k << " s)";
    ASSERT_EQ(at.row, want.row) << "row " << k;
    render(RowFrames);
  }
  EXPECT_TRUE(modulePlaying());
}

TEST_F(Soundtrack, PlayWhilePlayingChangesNothing) {
  playModule();
  render(RowFrames * 30 + RowFrames / 2);
  const ModulePosition before = modulePosition();
  playModule();
  EXPECT_EQ(modulePosition().order, before.order);
  EXPECT_EQ(modulePosition().row, before.row);
  render(RowFrames);
  EXPECT_EQ(modulePosition().row, before.row + 1);
}

TEST_F(Soundtrack, StopSilencesAndPlayStartsFromTheIntro) {
  playModule();
  EXPECT_FALSE(silent(render(RowFrames * 10)));
  // Stop on the row that breaks to the next order: a restart must not
  // carry the pending break.
  render(RowFrames * (12 + 47 - 10) + RowFrames / 2);
  ASSERT_EQ(modulePosition().order, 1);
  ASSERT_EQ(modulePosition().row, 47);
  stopModule();
  EXPECT_FALSE(modulePlaying());
  EXPECT_TRUE(silent(render(RowFrames * 3)));
  stopModule();  // stopping again does nothing
  playModule();
  EXPECT_TRUE(modulePlaying());
  render(RowFrames / 2);
  EXPECT_EQ(modulePosition().order, 0);
  EXPECT_EQ(modulePosition().row, 0);
  render(RowFrames * 12);
  EXPECT_EQ(modulePosition().order, 1);
  EXPECT_EQ(modulePosition().row, 0);
}

TEST_F(Soundtrack, VolumeStepsScaleTheOutputLinearly) {
  const struct {
    int32_t level, step;
  } steps[] = {{100, 64}, {60, 38}, {59, 37}, {50, 32},  {25, 16},
               {2, 1},    {1, 0},   {0, 0},   {150, 64}, {-5, 0}};
  for (const auto& s : steps) {
    setModuleVolume(s.level);
    EXPECT_EQ(moduleStep(), s.step) << "level " << s.level;
  }

  setModuleVolume(100);
  playModule();
  const auto full = render(RowFrames * 14);
  bool heard = false;
  for (int16_t v : full) heard = heard || v != 0;
  ASSERT_TRUE(heard);
  for (int32_t level : {60, 59, 1, 0}) {
    SCOPED_TRACE(level);
    stopModule();
    playModule();
    setModuleVolume(level);
    const auto scaled = render(RowFrames * 14);
    const int32_t step = level * 64 / 100;
    for (size_t i = 0; i < full.size(); ++i) ASSERT_EQ(scaled[i], full[i] * step / 64) << i;
  }
  // The step stays through stop and play.
  stopModule();
  playModule();
  EXPECT_EQ(moduleStep(), 0);
}

TEST_F(Soundtrack, StartupStepsStartItAtSixty) {
  resetAudio();
  game::g.musicVolume = 60;
  game::startSoundtrack();
  EXPECT_GT(game::g.soundtrackLength, 0);
  EXPECT_TRUE(moduleLoaded());
  EXPECT_TRUE(modulePlaying());
  EXPECT_EQ(moduleStep(), 38);
  media::releaseAudio();
  EXPECT_FALSE(modulePlaying());
}

TEST(SoundtrackUnloaded, MusicCallsDoNothing) {
  resetAudio();
  playModule();
  setModuleVolume(10);
  EXPECT_FALSE(moduleLoaded());
  EXPECT_FALSE(modulePlaying());
  EXPECT_EQ(moduleStep(), 64);
  stopModule();
  EXPECT_TRUE(silent(render(441)));
  EXPECT_EQ(modulePosition().order, -1);
  const uint8_t junk[] = "not a module at all";
  EXPECT_EQ(loadModule(junk, sizeof junk), 0);
  EXPECT_EQ(loadModule(nullptr, 100), 0);
  EXPECT_FALSE(moduleLoaded());
}

TEST(Buffers, ZeroFilledAndReplacedPerBank) {
  resetAudio();
  EXPECT_EQ(allocBuffer(2, 0), nullptr);
  EXPECT_EQ(allocBuffer(2, -4), nullptr);
  uint8_t* a = allocBuffer(2, 64);
  ASSERT_NE(a, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(a[i], 0);
  a[3] = 9;
  uint8_t* b = allocBuffer(2, 20000);
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(b[i], 0);
  resetAudio();
}

// The device's own thread mixes while the game thread calls in: run under
// ThreadSanitizer, this is where a race between them would show.
TEST_F(Soundtrack, TheMixingThreadAndTheGameThreadShareSafely) {
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(openAudioDevice());
  ASSERT_EQ(loadModule(buffer_, length_), 1);
  media::makeSounds();
  playModule();
  const int64_t start = mixedFrames();
  for (int i = 0; i < 400 && mixedFrames() < start + 3 * MixRate / 10; ++i) {
    playSound(1 + i % 3);
    setModuleVolume(100 - i % 100);
    if (i % 50 == 25) stopModule();
    if (i % 50 == 30) playModule();
    (void)modulePosition();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GT(mixedFrames(), start);  // the device's thread did mix
  closeAudioDevice();
  EXPECT_FALSE(moduleLoaded());
}

}  // namespace

// exit() from anywhere (Xlib ends a lost connection so) while the device's
// thread mixes: the thread must be gone before the mixer's memory is freed.
// Under ThreadSanitizer the other order shows as a race and a failing code.
TEST(SoundtrackExit, ExitWhileMixingStopsTheThreadFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EXIT(
      {
        resetAudio();
        uint8_t* buffer = allocBuffer(media::SoundtrackBank, media::SoundtrackBufferSize);
        const int32_t length = unpackBlob(embedded::packedSoundtrack,
                                          embedded::packedSoundtrackSize, buffer,
                                          media::SoundtrackBufferSize);
        if (!openAudioDevice() || loadModule(buffer, length) != 1) std::exit(2);
        media::makeSounds();
        playModule();
        playSound(1);
        const int64_t start = mixedFrames();
        while (mixedFrames() < start + MixRate / 20)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::exit(7);
      },
      ::testing::ExitedWithCode(7), "");
}
