// The Windows host's own parts, under Wine: what it keeps for the player in
// %APPDATA%\Yuletrain, pointed at a folder of the test's own.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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
  // No temporary file is left beside it.
  for (const auto& entry : fs::directory_iterator(folder_))
    EXPECT_TRUE(entry.path().filename() == "best-score" ||
                entry.path().filename() == "best-score.lock")
        << entry.path();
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

}  // namespace
