// The browser host's own parts under Node.js: what the page keeps in its
// local storage, and the soundtrack that plays in the mix as on the desktop. The page's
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
#include "tests/support/audio_render.h"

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
class PageMusic : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAudio();
    ASSERT_GT(audio_test::loadSoundtrack(), 0);
  }
  void TearDown() override { resetAudio(); }
};

// The browser's mix is the desktop's: the song is in it, at the game's step.
TEST_F(PageMusic, TheSongPlaysInTheMixAtItsStep) {
  playModule();
  const std::vector<int16_t> full = render(4410);
  EXPECT_FALSE(silent(full));
  stopModule();
  playModule();
  setModuleVolume(60);
  const std::vector<int16_t> scaled = render(4410);
  for (size_t i = 0; i < full.size(); ++i) ASSERT_EQ(scaled[i], full[i] * 38 / 64) << i;
  stopModule();
  EXPECT_TRUE(silent(render(4410)));
}

}  // namespace
