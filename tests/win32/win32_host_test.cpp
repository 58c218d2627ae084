// The Windows host's own parts, under Wine: what it keeps for the player in
// %APPDATA%\Yuletrain, pointed at a folder of the test's own.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/options.h"
#include "game/watch.h"
#include "platform/platform.h"
#include "platform/win32/win32_host.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// %APPDATA% pointed at a fresh folder for each test, and put back after.
// Saves end off the caller's thread: a test waits for them before it looks.
class KeptFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("APPDATA")) old_ = old;
    data_ = fs::temp_directory_path() /
            ("yuletrain-kept-" + std::to_string(GetCurrentProcessId()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(data_);
    fs::create_directories(data_);
    _putenv_s("APPDATA", data_.string().c_str());
    folder_ = data_ / "Yuletrain";
    resetBestScore();
  }
  void TearDown() override {
    _putenv_s("APPDATA", old_.c_str());
    std::error_code ignored;
    fs::remove_all(data_, ignored);
  }

  fs::path data_, folder_;
  std::string old_;
};

TEST_F(KeptFiles, BestScoreIsKeptInTheGamesFolderAndNeverLowered) {
  EXPECT_EQ(loadBestScore(), 0);
  EXPECT_EQ(bestScoreLocation(), (folder_ / "best-score").string());
  EXPECT_EQ(keepBestScore(1200), 1200);
  finishSaves();
  EXPECT_EQ(contents(folder_ / "best-score"), "1200\n");
  EXPECT_EQ(keepBestScore(700), 1200);
  finishSaves();
  EXPECT_EQ(contents(folder_ / "best-score"), "1200\n");
  EXPECT_EQ(loadBestScore(), 1200);
  // No temporary file is left beside it, nor the lock.
  for (const auto& entry : fs::directory_iterator(folder_))
    EXPECT_EQ(entry.path().filename(), "best-score");
  EXPECT_EQ(resetBestScore(), 1);
  EXPECT_FALSE(fs::exists(folder_ / "best-score"));
  EXPECT_EQ(loadBestScore(), 0);
}

TEST_F(KeptFiles, AScoreIsReadAsAPersonWritesItAndDamageCountsAsNothing) {
  fs::create_directories(folder_);
  std::ofstream(folder_ / "best-score", std::ios::binary) << " 4500\r\n";
  EXPECT_EQ(loadBestScore(), 4500);
  std::ofstream(folder_ / "best-score", std::ios::binary) << "lots";
  EXPECT_EQ(loadBestScore(), 0);
  // The next better score replaces the damage.
  EXPECT_EQ(keepBestScore(10), 10);
  finishSaves();
  EXPECT_EQ(contents(folder_ / "best-score"), "10\n");
}

TEST_F(KeptFiles, AScoreHeldOpenByAnotherProgramIsLeftAsItIs) {
  fs::create_directories(folder_);
  std::ofstream(folder_ / "best-score", std::ios::binary) << "900\n";
  // Opened with no sharing: no one else may read it meanwhile.
  const HANDLE held = CreateFileW((folder_ / "best-score").wstring().c_str(), GENERIC_READ, 0,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(keepBestScore(500), 500);  // the run's own best stands in
  finishSaves();
  CloseHandle(held);
  EXPECT_EQ(contents(folder_ / "best-score"), "900\n");
  EXPECT_EQ(loadBestScore(), 900);
}

TEST_F(KeptFiles, SettingsAreReadAndReplacedWhole) {
  std::string text, problem;
  EXPECT_EQ(settingsPlace(), (folder_ / "settings.ini").string());
  EXPECT_EQ(readSettings(text, problem), SettingsMissing);
  EXPECT_NE(problem.find("settings.ini"), std::string::npos) << problem;
  ASSERT_EQ(writeSettings("scale = 2\nmute = yes\n", problem), 1) << problem;
  EXPECT_EQ(readSettings(text, problem), SettingsRead);
  EXPECT_EQ(text, "scale = 2\nmute = yes\n");
  ASSERT_EQ(writeSettings("scale = 3\n", problem), 1) << problem;
  finishSaves();
  EXPECT_EQ(contents(folder_ / "settings.ini"), "scale = 3\n");
  // Larger than any settings could be: not read as settings.
  std::ofstream(folder_ / "settings.ini", std::ios::binary) << std::string(70 * 1024, '#');
  EXPECT_EQ(readSettings(text, problem), SettingsUnreadable);
  EXPECT_TRUE(text.empty());
}

TEST_F(KeptFiles, AFolderThatCannotBeMadeKeepsNothingAndSaysWhy) {
  // A file where the game's folder should be.
  std::ofstream(folder_, std::ios::binary) << "in the way";
  std::string problem;
  EXPECT_EQ(writeSettings("scale = 2\n", problem), 0);
  finishSaves();
  EXPECT_NE(problem.find("cannot"), std::string::npos) << problem;
  EXPECT_EQ(keepBestScore(300), 300);  // kept for the run only
  finishSaves();
  EXPECT_EQ(loadBestScore(), 300);
  EXPECT_EQ(contents(folder_), "in the way");
}

// A game's end as the game tells it: the score offered with its replay.
void gameEnds(int32_t score, const std::string& replay) {
  keepBestScore(score, replay);
  finishSaves();
}

// What --watch-best would play, or why not.
std::string watchBest() {
  game::Options options;
  options.watchBest = true;
  std::string problem;
  const auto replay = game::replayAsked(options, problem);
  return replay ? "a replay of " + std::to_string(replay->finalScore) : problem;
}

// The best game's replay lies beside the best score and follows it, whole;
// nothing replaces it but the replay of a new best, and never over a file
// that cannot be read.
TEST_F(KeptFiles, TheBestGamesReplayFollowsTheBestScoreOnly) {
  const fs::path replay = folder_ / "best-game.ytrp";
  EXPECT_EQ(bestReplayLocation(), replay.string());
  EXPECT_EQ(watchBest(), "no best game is kept yet");

  gameEnds(640, "the game of 640");
  EXPECT_EQ(contents(replay), "the game of 640");
  std::string bytes, problem;
  EXPECT_EQ(loadBestReplay(bytes, problem), 1);
  EXPECT_EQ(bytes, "the game of 640");
  // Kept bytes that are no replay are refused, and a worse game leaves them.
  EXPECT_EQ(watchBest(), "the best game's replay is not a Yuletrain replay");
  gameEnds(300, "the game of 300");
  EXPECT_EQ(contents(replay), "the game of 640");
  gameEnds(900, "the game of 900");
  EXPECT_EQ(contents(replay), "the game of 900");
  for (const auto& entry : fs::directory_iterator(folder_))
    EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << entry.path();

  // Something that cannot be read in its place stays, and says why; the
  // score is kept without its game.
  fs::remove(replay);
  fs::create_directories(replay);
  gameEnds(1000, "the game of 1000");
  EXPECT_TRUE(fs::is_directory(replay));
  EXPECT_EQ(contents(folder_ / "best-score"), "1000\n");
  EXPECT_EQ(loadBestReplay(bytes, problem), -1);
  EXPECT_NE(problem.find(replay.string() + " cannot be read"), std::string::npos) << problem;
  fs::remove(replay);

  // The reset of the best forgets its game too.
  gameEnds(2000, "the game of 2000");
  EXPECT_EQ(resetBestScore(), 1);
  EXPECT_FALSE(fs::exists(replay));
  EXPECT_EQ(loadBestReplay(bytes, problem), 0);
}

// What a save killed midway left aside goes at the next save, and only that.
TEST_F(KeptFiles, WhatAKilledSaveLeftGoesAtTheNextSave) {
  fs::create_directories(folder_);
  for (const char* name : {"best-score.new4242", "best-game.ytrp.new17", "settings.ini.new9"})
    std::ofstream(folder_ / name, std::ios::binary) << "half";
  gameEnds(10, "the game of 10");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"best-game.ytrp", "best-score", "settings.ini.new9"}));
}

TEST_F(KeptFiles, AReplayFileIsReadWholeOrSaysWhyNot) {
  std::string bytes, problem;
  const fs::path path = data_ / "game.ytrp";
  EXPECT_EQ(readReplayFile(path.string(), bytes, problem), 0);
  EXPECT_EQ(problem.rfind("cannot be read (", 0), 0u) << problem;
  std::ofstream(path, std::ios::binary) << std::string(100000, '\x7f');
  EXPECT_EQ(readReplayFile(path.string(), bytes, problem), 1);
  EXPECT_EQ(bytes, std::string(100000, '\x7f'));
}

}  // namespace
