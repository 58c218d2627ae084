// Mute and hold at the mixer, rendered offline with no device: mute is
// silence while everything plays on; hold is silence while nothing moves,
// and the sound goes on from exactly where it stood.
#include <gtest/gtest.h>

#include <vector>

#include "media/assets.h"
#include "media/catalogue.h"
#include "platform/core/audio_mixer.h"
#include "platform/core/audio_probe.h"
#include "platform/platform.h"
#include "tests/support/audio_render.h"

namespace {

using audio_test::render;
using audio_test::silent;

using namespace platform;

void append(std::vector<int16_t>& to, const std::vector<int16_t>& part) {
  to.insert(to.end(), part.begin(), part.end());
}

// The soundtrack playing at the game's level, and the jump sound just begun.
class MixerControls : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAudio();
    ASSERT_GT(audio_test::loadSoundtrack(), 0);
    playModule();
    setModuleVolume(60);
    media::makeSounds();
    playSound(media::SoundJump);
  }
  void TearDown() override { resetAudio(); }
};

TEST_F(MixerControls, HoldStopsEverythingWhereItIsAndGoesOnFromThere) {
  const int32_t before = MixRate / 5, held = MixRate / 2, after = MixRate / 2;
  std::vector<int16_t> heldRun = render(before);
  holdAudio(1);
  const ModulePosition where = modulePosition();
  const std::vector<int16_t> during = render(held);
  EXPECT_TRUE(silent(during));
  EXPECT_EQ(modulePosition().order, where.order);
  EXPECT_EQ(modulePosition().row, where.row);
  EXPECT_TRUE(soundVoiceActive(media::SoundJump));  // 0.7 s in, the 0.52 s sound still waits
  holdAudio(0);
  append(heldRun, render(after));

  // The same audio as a run that was never held, sample for sample.
  resetAudio();
  SetUp();
  const std::vector<int16_t> straight = render(before + after);
  EXPECT_FALSE(silent(straight));
  EXPECT_TRUE(heldRun == straight);
}

TEST_F(MixerControls, MuteSilencesAllWhileEverythingPlaysOnAtItsLevel) {
  muteAudio(1);
  const std::vector<int16_t> muted = render(MixRate);
  EXPECT_TRUE(silent(muted));
  EXPECT_EQ(moduleStep(), 38);  // the game's level is left as it was
  EXPECT_TRUE(modulePlaying());
  EXPECT_FALSE(soundVoiceActive(media::SoundJump));  // played on, unheard, to its end
  EXPECT_GT(modulePosition().row, 5);                // the song moved on: a second is ten rows
  muteAudio(0);
  EXPECT_FALSE(silent(render(MixRate / 10)));
}

}  // namespace
