// The browser host's own parts under Node.js: what the page keeps in its
// local storage, and the soundtrack that plays outside the mix. The page's
// storage is played by a small stand-in, or taken away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "media/assets.h"
#include "media/catalogue.h"
#include "platform/core/audio_mixer.h"
#include "platform/core/audio_probe.h"
#include "platform/platform.h"
#include "tests/audio/render.h"

namespace {

using namespace platform;
using audio_test::render;
using audio_test::silent;

extern "C" {
void test_giveStorage();
void test_refuseStorage();
void test_dropStorage();
char* test_kept(const char* key);
void test_keep(const char* key, const char* value);
void test_player(int32_t* into);
}

std::string kept(const char* key) {
  char* text = test_kept(key);
  if (text == nullptr) return "(none)";
  std::string value = text;
  std::free(text);
  return value;
}

void keep(const char* key, const char* value) { test_keep(key, value); }

class PageStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    test_giveStorage();
    resetBestScore();
  }
  void TearDown() override { test_dropStorage(); }
};

TEST_F(PageStorage, ABetterScoreIsKeptAndAWorseOneLeavesIt) {
  EXPECT_EQ(loadBestScore(), 0);
  EXPECT_EQ(keepBestScore(120), 120);
  EXPECT_EQ(kept("yuletrain.best"), "120");
  EXPECT_EQ(keepBestScore(80), 120);
  EXPECT_EQ(kept("yuletrain.best"), "120");
  // Another tab's game ended higher meanwhile: it wins, and is not overwritten.
  keep("yuletrain.best", "500");
  EXPECT_EQ(keepBestScore(130), 500);
  EXPECT_EQ(kept("yuletrain.best"), "500");
  EXPECT_EQ(loadBestScore(), 500);
  EXPECT_EQ(resetBestScore(), 1);
  EXPECT_EQ(kept("yuletrain.best"), "(none)");
}

TEST_F(PageStorage, ADamagedBestCountsAsZeroAndIsReplacedByTheNextScore) {
  for (const char* damaged : {"12x", "", "-5", "+", "1 2"}) {
    resetBestScore();
    keep("yuletrain.best", damaged);
    EXPECT_EQ(loadBestScore(), 0) << '"' << damaged << '"';
    EXPECT_EQ(keepBestScore(40), 40) << '"' << damaged << '"';
    EXPECT_EQ(kept("yuletrain.best"), "40");
  }
  keep("yuletrain.best", "2147483647");
  EXPECT_EQ(loadBestScore(), 2147483647);
}

// As a person or another tool writes a number, and never lowered.
TEST_F(PageStorage, ABestIsReadAsAPersonWritesIt) {
  const std::pair<const char*, int32_t> cases[] = {
      {" 7\r\n", 7}, {"+5000", 5000}, {"99999999999", 2147483647}};
  for (const auto& [text, score] : cases) {
    resetBestScore();
    keep("yuletrain.best", text);
    EXPECT_EQ(loadBestScore(), score) << '"' << text << '"';
    EXPECT_EQ(keepBestScore(6), score) << '"' << text << '"';
    EXPECT_EQ(kept("yuletrain.best"), text);
  }
}

TEST_F(PageStorage, SettingsAreReadBackAsTheyWereWritten) {
  std::string text, problem;
  EXPECT_EQ(readSettings(text, problem), SettingsMissing);
  EXPECT_FALSE(problem.empty());
  EXPECT_EQ(writeSettings("mute = on\n", problem), 1);
  EXPECT_EQ(readSettings(text, problem), SettingsRead);
  EXPECT_EQ(text, "mute = on\n");
}

TEST_F(PageStorage, WithoutStorageTheRunsOwnBestStandsIn) {
  test_refuseStorage();
  EXPECT_EQ(loadBestScore(), 0);
  EXPECT_EQ(keepBestScore(70), 70);
  EXPECT_EQ(keepBestScore(10), 70);
  EXPECT_EQ(loadBestScore(), 70);
  std::string text, problem;
  EXPECT_EQ(readSettings(text, problem), SettingsUnreadable);
  EXPECT_EQ(writeSettings("mute = on\n", problem), 0);
  EXPECT_FALSE(problem.empty());
}

// What the page's module player was last told, as numbers.
struct PlayerState {
  bool playing;
  int step;
  bool muted;
  bool held;
};

PlayerState playerState() {
  int32_t told[4] = {};
  test_player(told);
  return {told[0] != 0, told[1], told[2] != 0, told[3] != 0};
}

class PageMusic : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAudio();
    ASSERT_GT(audio_test::loadSoundtrack(), 0);
  }
  void TearDown() override { resetAudio(); }
};

TEST_F(PageMusic, TheSongPlaysOutsideTheMixWhileTheEffectsAreMixed) {
  playModule();
  setModuleVolume(60);
  EXPECT_TRUE(modulePlaying());
  EXPECT_TRUE(silent(render(4410)));
  media::makeSounds();
  playSound(media::SoundJump);
  EXPECT_FALSE(silent(render(4410)));
}

TEST_F(PageMusic, ThePlayerHearsEveryChangeOfStateAndLevel) {
  EXPECT_FALSE(playerState().playing);
  EXPECT_EQ(playerState().step, 64);  // full, as a desktop load leaves it
  playModule();
  setModuleVolume(60);
  EXPECT_TRUE(playerState().playing);
  EXPECT_EQ(playerState().step, 38);
  muteAudio(1);
  EXPECT_TRUE(playerState().muted);
  EXPECT_EQ(playerState().step, 38);  // the game's level stays as it was
  muteAudio(0);
  holdAudio(1);
  EXPECT_TRUE(playerState().held);
  EXPECT_FALSE(playerState().muted);
  holdAudio(0);
  stopModule();
  EXPECT_FALSE(playerState().playing);
  EXPECT_EQ(playerState().step, 38);  // kept for the next start
  playModule();
  EXPECT_TRUE(playerState().playing);
}

}  // namespace
