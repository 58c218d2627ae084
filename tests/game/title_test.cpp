/*
 * Runs the title screen's frame function and checks the small Santa's motion, the start fade and
 * the fade overlay. titleFrame advances g.logoMotion on every frame, with size following intensity
 * as 3 × intensity + 2. In StartFade it also raises fadeLevel by 5 and lowers musicVolume by one,
 * down to zero, with the module volume following it. On the 51st frame it stops the module, clears
 * fadeLevel and switches to Playing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "screens/title.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace yule_test;
using game::g;

class TitleTest : public GameFixture {
 protected:
  struct Drawn {
    int32_t intensity;
    int32_t size;
    int32_t tilt;
  };

  // The values the drawing steps of each frame see. The motion needs no
  // picture, so long runs leave the screen off.
  static std::vector<Drawn> runTitleFrames(int32_t count) {
    platform::setScreenActive(false);
    std::vector<Drawn> drawn;
    for (int32_t i = 0; i < count; ++i) {
      screens::titleFrame();
      drawn.push_back({g.logoMotion.intensity, g.logoMotion.size, g.logoMotion.tilt});
    }
    return drawn;
  }

  // Frame numbers (from 1) at which a run of `value` starts, and the run lengths.
  template <typename Field>
  static std::vector<std::pair<int32_t, int32_t>> runsOf(const std::vector<Drawn>& drawn,
                                                         Field field, int32_t value) {
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (size_t i = 0; i < drawn.size(); ++i) {
      // A value equal to the previous frame's extends the last run; otherwise it opens a new run
      // of length 1. Example: values 253, 254, 254, 253 on frames 1 to 4 give one run {2, 2} for
      // 254.
      if (drawn[i].*field != value) continue;
      if (i > 0 && drawn[i - 1].*field == value) {
        runs.back().second += 1;
      } else {
        runs.push_back({static_cast<int32_t>(i) + 1, 1});
      }
    }
    return runs;
  }
};

TEST_F(TitleTest, FirstFrameDrawsASmallFaintSantaAtItsStartingCorner) {
  screens::titleFrame();
  // Startup leaves intensity 10 and tilt 30. One frame steps both by one, and size becomes 3 × 11
  // + 2 = 35.
  EXPECT_EQ(g.logoMotion, (game::LogoMotion{11, 35, 1, 31, 1}));
  EXPECT_EQ(50 - g.logoMotion.intensity, 39);
  EXPECT_EQ(250 - g.logoMotion.intensity, 239);
  EXPECT_EQ(g.records.gameState, game::Title);
  EXPECT_EQ(g.records.fadeLevel, 0);
}

TEST_F(TitleTest, IntensitySwingsBetween99And254EveryThreeHundredElevenFrames) {
  const auto drawn = runTitleFrames(2000);
  const auto tops = runsOf(drawn, &Drawn::intensity, 254);
  const auto bottoms = runsOf(drawn, &Drawn::intensity, 99);
  ASSERT_GE(tops.size(), 5u);
  ASSERT_GE(bottoms.size(), 5u);
  // Intensity climbs one per frame from 10, so it reaches 254 on frame 244.
  EXPECT_EQ(tops[0].first, 244);
  for (const auto& [start, length] : tops) EXPECT_EQ(length, 2) << "top at frame " << start;
  for (const auto& [start, length] : bottoms) EXPECT_EQ(length, 1) << "bottom at frame " << start;
  // One period is 2 frames at 254, 155 frames down to 99 and 154 frames back up to 253: 311 frames
  // in all.
  for (size_t i = 1; i < tops.size(); ++i) EXPECT_EQ(tops[i].first - tops[i - 1].first, 311);
  for (size_t i = 1; i < bottoms.size(); ++i)
    EXPECT_EQ(bottoms[i].first - bottoms[i - 1].first, 311);
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].size, 3 * drawn[i].intensity + 2) << "frame " << i + 1;
    // Before the first top the intensity is still climbing from 11 and can lie below 99, so the
    // range is checked only from that frame on.
    if (static_cast<int32_t>(i) + 1 >= tops[0].first) {
      EXPECT_GE(drawn[i].intensity, 99) << "frame " << i + 1;
      EXPECT_LE(drawn[i].intensity, 254) << "frame " << i + 1;
    }
  }
}

TEST_F(TitleTest, TiltRocksBetween0And59EveryHundredNineteenFrames) {
  const auto drawn = runTitleFrames(1000);
  const auto tops = runsOf(drawn, &Drawn::tilt, 59);
  const auto bottoms = runsOf(drawn, &Drawn::tilt, 0);
  ASSERT_GE(tops.size(), 5u);
  ASSERT_GE(bottoms.size(), 5u);
  EXPECT_EQ(tops[0].first, 29);  // 31 on the first frame, one more each frame
  for (const auto& [start, length] : tops) EXPECT_EQ(length, 2) << "top at frame " << start;
  for (const auto& [start, length] : bottoms) EXPECT_EQ(length, 1) << "bottom at frame " << start;
  // As with intensity: 2 frames at 59, 59 frames down to 0 and 58 frames back up to 58 make 119.
  for (size_t i = 1; i < tops.size(); ++i) EXPECT_EQ(tops[i].first - tops[i - 1].first, 119);
  for (const Drawn& d : drawn) {
    EXPECT_GE(d.tilt, 0);
    EXPECT_LE(d.tilt, 59);
  }
}

TEST_F(TitleTest, TitleFramesAloneNeverFadeOrLeaveTheTitle) {
  runTitleFrames(600);
  EXPECT_EQ(g.records.gameState, game::Title);
  EXPECT_EQ(g.records.fadeLevel, 0);
  EXPECT_EQ(g.musicVolume, 60);
}

TEST_F(TitleTest, StartFadeTakesFiftyOneFramesWhileTheMusicQuietens) {
  // A part of the title picture that the small Santa never reaches.
  platform::blit(media::SpriteTitlePicture, 0, 0);
  const Spot spot = brightestSpot(400, 0, 640, 100);
  const uint32_t under = platform::framePixel(spot.x, spot.y);
  // The module has to be loaded and playing for moduleStep and modulePlaying to show what the fade
  // does to it.
  ASSERT_TRUE(loadSoundtrack());
  platform::playModule();
  platform::setModuleVolume(60);
  g.records.gameState = game::StartFade;
  g.musicVolume = 60;
  for (int32_t k = 1; k <= 50; ++k) {
    screens::titleFrame();
    // The module volume follows musicVolume, scaled from 0–100 to 0–64 with integer division:
    // frame 1 gives 59 × 64 / 100 = 37.
    EXPECT_EQ(platform::moduleStep(), (60 - k) * 64 / 100) << "frame " << k;
    EXPECT_TRUE(platform::modulePlaying()) << "frame " << k;
    EXPECT_TRUE(fadedFrom(platform::framePixel(spot.x, spot.y), under, 5 * k)) << "frame " << k;
    EXPECT_EQ(g.records.fadeLevel, 5 * k) << "frame " << k;
    EXPECT_EQ(g.musicVolume, 60 - k) << "frame " << k;
    EXPECT_EQ(g.records.gameState, game::StartFade) << "frame " << k;
  }
  const game::LogoMotion before = g.logoMotion;
  // The 51st frame lowers the volume once more, to 60 − 51 = 9, then stops the module and hands
  // over to the game.
  screens::titleFrame();
  EXPECT_EQ(g.musicVolume, 9);
  EXPECT_EQ(platform::moduleStep(), 9 * 64 / 100);
  EXPECT_FALSE(platform::modulePlaying());
  EXPECT_EQ(g.records.fadeLevel, 0);
  EXPECT_EQ(g.records.gameState, game::Playing);
  EXPECT_NE(g.logoMotion, before) << "the Santa moves on under the overlay";
}

TEST_F(TitleTest, StartFadeStopsLoweringTheVolumeAtZero) {
  g.records.gameState = game::StartFade;
  g.musicVolume = 3;
  for (int32_t k = 1; k <= 51; ++k) screens::titleFrame();
  EXPECT_EQ(g.musicVolume, 0);
  EXPECT_EQ(g.records.gameState, game::Playing);
}

TEST_F(TitleTest, FirstFrameChangesOnlyThePixelsAroundTheSmallSanta) {
  platform::blit(media::SpriteTitlePicture, 0, 0);
  const std::vector<uint32_t> picture(platform::framePixels(), platform::framePixels() + 640 * 400);
  screens::titleFrame();
  // Size 35 turned about (56, 256): every corner stays within 25 pixels of it.
  int32_t changed = 0;
  for (int32_t y = 0; y < 400; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      if (platform::framePixel(x, y) == picture[size_t(y) * 640 + size_t(x)]) continue;
      ++changed;
      // 35 × √2 / 2 ≈ 24.7 is the farthest a corner can reach from the centre; the box checked
      // allows 26 each way.
      ASSERT_TRUE(x >= 56 - 26 && x <= 56 + 26 && y >= 256 - 26 && y <= 256 + 26)
          << "changed at " << x << "," << y;
    }
  EXPECT_GT(changed, 100);
}

TEST_F(TitleTest, FadeTilesCoverTheScreenOnceWithoutGaps) {
  // A uniform result on white shows that tiles cover every pixel exactly once: a gap would stay
  // white, and an overlap would blend twice.
  for (const int32_t level : {128, 255}) {
    platform::clearFrame(255, 255, 255);
    platform::begin3D();
    screens::drawFadeOverlay(level);
    platform::end3D();
    const uint32_t first = platform::framePixel(0, 0);
    int32_t differing = 0;
    for (int32_t y = 0; y < 400; ++y)
      for (int32_t x = 0; x < 640; ++x) differing += platform::framePixel(x, y) != first;
    EXPECT_EQ(differing, 0) << "level " << level;
    // At 255 the overlay colour 5, 5, 5 replaces white; at 128 it blends as (5 × 128 + 255 × 127)
    // / 255 ≈ 129.5 per channel.
    if (level == 255)
      EXPECT_EQ(first, 0x050505u);
    else
      EXPECT_NEAR(double(first & 255), (5.0 * 128 + 255.0 * 127) / 255, 1.0);
  }
}

TEST_F(TitleTest, StartFadeEndsOnAFlatNearBlackScreen) {
  g.records.gameState = game::StartFade;
  for (int32_t k = 1; k <= 51; ++k) screens::titleFrame();
  ASSERT_EQ(g.records.gameState, game::Playing);
  for (int32_t y = 0; y < 400; ++y)
    for (int32_t x = 0; x < 640; ++x)
      ASSERT_EQ(platform::framePixel(x, y), 0x050505u) << x << "," << y;
}

}  // namespace
