#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/best_score.h"
#include "model/records.h"
#include "game/shell.h"
#include "platform/sdl/best_store.h"
#include "platform/platform.h"
#include "platform/core/screen.h"

namespace {

namespace fs = std::filesystem;
using platform::best::Store;

// Sets an environment variable for one test and puts it back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

size_t lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

class BestScoreStore : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "yuletrain-best-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    folder_ = (root_ / "data" / "yuletrain").string();
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path file() const { return fs::path(folder_) / platform::best::FileName; }

  fs::path root_;
  std::string folder_;  // not made yet: the store makes it
};

TEST_F(BestScoreStore, MissingFileIsZeroAndReadingMakesNothing) {
  Store store;
  testing::internal::CaptureStderr();
  EXPECT_EQ(store.load(folder_), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(fs::exists(root_ / "data"));
}

TEST_F(BestScoreStore, OnlyANewBestIsWrittenAndItReplacesTheFileWhole) {
  Store store;
  EXPECT_EQ(store.keep(folder_, 500), 500);
  EXPECT_EQ(contents(file()), "500\n");
  // The folders it made are private, as data folders should be.
  EXPECT_EQ(fs::status(folder_).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(root_ / "data").permissions() & fs::perms::all, fs::perms::owner_all);

  struct stat before{};
  ASSERT_EQ(stat(file().c_str(), &before), 0);
  for (const int32_t lower : {0, 499, 500}) EXPECT_EQ(store.keep(folder_, lower), 500) << lower;
  struct stat after{};
  ASSERT_EQ(stat(file().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "a score that is no better rewrote the file";

  EXPECT_EQ(store.keep(folder_, 2130), 2130);
  EXPECT_EQ(contents(file()), "2130\n");
  ASSERT_EQ(stat(file().c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "a new best was written in place, not renamed over";
  EXPECT_EQ(Store().load(folder_), 2130) << "a later run reads it";
  EXPECT_EQ(namesIn(folder_), (std::vector<std::string>{"best-score", "best-score.lock"}))
      << "a temporary file was left behind";
}

TEST_F(BestScoreStore, ScoresAreReadStrictly) {
  struct Case {
    std::string text;
    int32_t score;  // -1: damaged
  };
  const Case cases[] = {
      {"2130\n", 2130},     {"2130", 2130},          {"0\n", 0},
      {"2147483647\n", 2147483647},                  {"", -1},
      {"\n", -1},           {"abc\n", -1},           {"12a\n", -1},
      {"-5\n", -1},         {" 5\n", -1},            {"5\n\n", -1},
      {"1\n2\n", -1},       {"2147483648\n", -1},    {"99999999999\n", -1},
      {"0007\n", 7},         {"000000000000000000007\n", -1},
      {std::string("7\0\n", 3), -1},
  };
  fs::create_directories(folder_);
  for (const Case& c : cases) {
    write(file(), c.text);
    Store store;
    testing::internal::CaptureStderr();
    const int32_t first = store.load(folder_);
    const int32_t second = store.load(folder_);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, std::max(c.score, 0)) << '"' << c.text << '"';
    EXPECT_EQ(second, first);
    EXPECT_EQ(lines(told), c.score < 0 ? 1u : 0u) << '"' << c.text << "\": " << told;
    if (c.score < 0) {
      EXPECT_NE(told.find(file().string()), std::string::npos) << told;
    }
  }
}

TEST_F(BestScoreStore, ADamagedFileIsReplacedByTheNextBest) {
  fs::create_directories(folder_);
  write(file(), "12\x01\xff garbage");
  Store store;
  testing::internal::CaptureStderr();
  EXPECT_EQ(store.load(folder_), 0);
  EXPECT_EQ(store.keep(folder_, 7), 7);
  EXPECT_EQ(lines(testing::internal::GetCapturedStderr()), 1u) << "told once, not at every read";
  EXPECT_EQ(contents(file()), "7\n");
}

// The folder, the lock or the file cannot be written: the best lives on for
// the run, each store tells it once, and nothing lower is ever returned. Made
// of things root cannot write either (a folder under a regular file, a
// folder in the file's place), so that they hold in CI too.
TEST_F(BestScoreStore, WhatCannotBeWrittenIsKeptForTheRunOnly) {
  struct Setup {
    const char* name;
    void (*make)(const fs::path& root, const std::string& folder);
    int32_t readable;  // what the file gives before any game
  };
  const Setup setups[] = {
      {"a regular file where the data folder should be",
       [](const fs::path& root, const std::string&) { write(root / "data", "not a folder"); }, 0},
      {"a folder where the lock file should be",
       [](const fs::path&, const std::string& folder) {
         fs::create_directories(fs::path(folder) / platform::best::LockName);
         write(fs::path(folder) / platform::best::FileName, "300\n");
       },
       300},
      {"a folder where the score file should be",
       [](const fs::path&, const std::string& folder) {
         fs::create_directories(fs::path(folder) / platform::best::FileName);
       },
       0},
  };
  for (const Setup& setup : setups) {
    SCOPED_TRACE(setup.name);
    fs::remove_all(root_ / "data");
    setup.make(root_, folder_);
    Store store;
    testing::internal::CaptureStderr();
    EXPECT_EQ(store.load(folder_), setup.readable);
    EXPECT_EQ(store.keep(folder_, 1), std::max(setup.readable, 1)) << "a lower best shown";
    EXPECT_EQ(store.keep(folder_, 1200), 1200);
    EXPECT_EQ(store.keep(folder_, 50), 1200);
    EXPECT_EQ(store.load(folder_), 1200);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("for this run only"), std::string::npos) << told;
    EXPECT_LE(lines(told), 2u) << told;  // an unreadable file, and the failed write
    testing::internal::CaptureStderr();
    EXPECT_EQ(Store().load(folder_), setup.readable) << "nothing was kept past the run";
    testing::internal::GetCapturedStderr();
    if (fs::is_directory(folder_)) {
      for (const std::string& name : namesIn(folder_))
        EXPECT_TRUE(name == "best-score" || name == "best-score.lock") << "left behind: " << name;
    }
  }
}

TEST_F(BestScoreStore, ABestKeptForTheRunIsWrittenOnceTheFolderCanBe) {
  write(root_ / "data", "not a folder");
  Store store;
  testing::internal::CaptureStderr();
  EXPECT_EQ(store.keep(folder_, 900), 900);
  testing::internal::GetCapturedStderr();
  fs::remove(root_ / "data");
  EXPECT_EQ(store.keep(folder_, 100), 900);
  EXPECT_EQ(contents(file()), "900\n");
}

TEST_F(BestScoreStore, ResetRemovesTheFileAndTheRunsBest) {
  Store store;
  EXPECT_EQ(store.keep(folder_, 800), 800);
  EXPECT_TRUE(store.reset(folder_));
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(store.load(folder_), 0);
  EXPECT_EQ(store.keep(folder_, 20), 20) << "after a reset any score is a new best";

  EXPECT_TRUE(store.reset((root_ / "nowhere" / "yuletrain").string()));
  EXPECT_FALSE(fs::exists(root_ / "nowhere")) << "a reset made folders";

  fs::remove(file());
  fs::create_directories(file());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(store.reset(folder_));
  EXPECT_EQ(lines(testing::internal::GetCapturedStderr()), 1u);

  Store homeless;
  testing::internal::CaptureStderr();
  EXPECT_EQ(homeless.keep("", 400), 400);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(homeless.reset(""));
  EXPECT_EQ(homeless.load(""), 0);
}

TEST(BestScoreFolder, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* dataHome;  // nullptr: unset
    const char* home;
    const char* folder;
  };
  const Case cases[] = {
      {"/data", "/home/elf", "/data/yuletrain"},
      {"/data//", "/home/elf", "/data/yuletrain"},
      {nullptr, "/home/elf", "/home/elf/.local/share/yuletrain"},
      {"", "/home/elf/", "/home/elf/.local/share/yuletrain"},
      {"relative/data", "/home/elf", "/home/elf/.local/share/yuletrain"},
      {"/data", nullptr, "/data/yuletrain"},
      {nullptr, nullptr, ""},
      {"", "", ""},
      {"relative", "relative", ""},
      {"/", "/", ""},
  };
  for (const Case& c : cases) {
    const ScopedVariable data("XDG_DATA_HOME", c.dataHome);
    const ScopedVariable home("HOME", c.home);
    EXPECT_EQ(platform::best::folderFromEnvironment(), c.folder)
        << (c.dataHome ? c.dataHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
  }
}

// With HOME unset the operations the game calls keep the best for the run.
TEST(BestScoreFolder, HomeUnsetKeepsTheBestForTheRunOnly) {
  const ScopedVariable data("XDG_DATA_HOME", nullptr);
  const ScopedVariable home("HOME", nullptr);
  EXPECT_EQ(platform::bestScoreLocation(), "");
  EXPECT_EQ(game::bestScoreFile().place, "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::loadBestScore(), 0);
  EXPECT_EQ(platform::keepBestScore(345), 345);
  EXPECT_EQ(platform::keepBestScore(12), 345);
  EXPECT_EQ(platform::loadBestScore(), 345);
  EXPECT_EQ(lines(testing::internal::GetCapturedStderr()), 1u);
  EXPECT_EQ(platform::resetBestScore(), 1);
  EXPECT_EQ(platform::loadBestScore(), 0);
}

// Games ending at once, as separate processes on one folder, each offering
// scores that rise with the others' in between. Every file a reader sees
// whole is a score no lower than the one it saw before, and the highest
// offered is what stays.
TEST_F(BestScoreStore, GamesEndingAtOnceNeverLeaveATornOrLowerScore) {
  constexpr int Writers = 4;
  constexpr int ScoresEach = 150;
  fs::create_directories(folder_);
  std::vector<pid_t> writers;
  for (int w = 0; w < Writers; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Store store;
      int32_t known = 0;
      for (int i = 1; i <= ScoresEach; ++i) {
        const int32_t score = i * Writers + w;
        const int32_t best = store.keep(folder_, score);
        // The best it is told never falls and is never below its own score.
        if (best < score || best < known) _exit(1);
        known = best;
      }
      _exit(0);
    }
    writers.push_back(pid);
  }
  int32_t seen = 0;
  int reads = 0;
  std::vector<std::string> faults;
  for (size_t running = writers.size(); running > 0;) {
    std::ifstream in(file(), std::ios::binary);  // none yet: nothing to see
    if (in) {
      const std::string text{std::istreambuf_iterator<char>(in), {}};
      ++reads;
      int32_t score = -1;
      std::istringstream number(text);
      std::string fault;
      if (!(number >> score) || std::to_string(score) + "\n" != text)
        fault = "torn: \"" + text + "\"";
      else if (score < seen)
        fault = std::to_string(score) + " after " + std::to_string(seen);
      if (!fault.empty() && faults.size() < 8) faults.push_back(fault);
      seen = std::max(seen, score);
    }
    int status = 0;
    const pid_t ended = waitpid(-1, &status, WNOHANG);
    if (ended > 0) {
      --running;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer saw its best fall";
    }
  }
  EXPECT_EQ(faults, std::vector<std::string>{});
  EXPECT_GT(reads, 0);
  EXPECT_EQ(contents(file()), std::to_string(ScoresEach * Writers + Writers - 1) + "\n");
  EXPECT_EQ(namesIn(folder_), (std::vector<std::string>{"best-score", "best-score.lock"}));
}

// The game keeps its best in Globals and hands it to the caption.
class BestScoreInTheGame : public BestScoreStore {
 protected:
  void SetUp() override {
    BestScoreStore::SetUp();
    dataHome_.emplace("XDG_DATA_HOME", (root_ / "data").c_str());
    platform::resetSprites();
    platform::setScreenActive(true);
    game::g = game::Globals{};
    game::setFirstStartupValues();
    game::setRemainingStartupValues();
  }
  void TearDown() override {
    platform::setScreenActive(false);
    dataHome_.reset();
    BestScoreStore::TearDown();
  }

  // A game in which every Santa is lost, to be ended by the next pass.
  static void lastSantaGone(int32_t score) {
    for (game::Santa& santa : game::g.records.santaLine) santa.frame = game::LostFrame;
    game::g.records.santasLeft = 0;
    game::g.records.score = score;
    game::g.records.gameState = game::Playing;
  }

  std::optional<ScopedVariable> dataHome_;
};

TEST_F(BestScoreInTheGame, CaptionShowsTheBestOrTheMakersNotice) {
  EXPECT_EQ(game::windowCaption(0), "Yuletrain - (c) 2026 the Yuletrain makers");
  EXPECT_EQ(game::windowCaption(2130), "Yuletrain - best 2130");
  EXPECT_EQ(game::windowCaption(2147483647), "Yuletrain - best 2147483647");
}

TEST_F(BestScoreInTheGame, TheFrameThatLosesTheLastSantaKeepsTheScore) {
  game::recallBestScore();
  EXPECT_EQ(game::g.bestScore, 0);
  game::g.records.score = 640;
  game::g.records.gameState = game::Playing;
  game::runPass();  // Santas still walking: nothing kept
  EXPECT_FALSE(fs::exists(file()));

  lastSantaGone(640);
  game::runPass();
  EXPECT_EQ(game::g.records.gameState, game::GameOverFade);
  EXPECT_EQ(game::g.bestScore, 640);
  EXPECT_EQ(contents(file()), "640\n");

  // The fade frames after it keep nothing more, and the reset keeps the best.
  game::g.records.score = 9000;
  game::runPass();
  EXPECT_EQ(contents(file()), "640\n");
  game::g.records.fadeLevel = 250;
  game::runPass();
  EXPECT_EQ(game::g.records.gameState, game::Title);
  EXPECT_EQ(game::g.bestScore, 640);
}

TEST_F(BestScoreInTheGame, ALowerScoreLeavesTheBestAndARunRecallsIt) {
  fs::create_directories(folder_);
  write(file(), "5000\n");
  game::recallBestScore();
  EXPECT_EQ(game::g.bestScore, 5000);
  lastSantaGone(4999);
  game::runPass();
  EXPECT_EQ(game::g.bestScore, 5000);
  EXPECT_EQ(contents(file()), "5000\n");

  // Another game raised it meanwhile: this one's end shows that best.
  write(file(), "7000\n");
  lastSantaGone(6000);
  game::runPass();
  EXPECT_EQ(game::g.bestScore, 7000);
  EXPECT_EQ(contents(file()), "7000\n");
}

TEST_F(BestScoreInTheGame, HelpTellsWhereAndResetClears) {
  EXPECT_NE(game::helpText({game::bestScoreFile()}).find("  " + file().string() + "\n"),
            std::string::npos);
  fs::create_directories(folder_);
  write(file(), "5000\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(game::resetBestScoreCommand(), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(file().string()), std::string::npos);
  EXPECT_FALSE(fs::exists(file()));
}

}  // namespace
