#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/best_score.h"
#include "game/replay.h"
#include "game/shell.h"
#include "game/watch.h"
#include "model/records.h"
#include "platform/core/screen.h"
#include "platform/platform.h"
#include "platform/sdl/best_store.h"
#include "platform/sdl/kept_file.h"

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

  struct stat before {};
  ASSERT_EQ(stat(file().c_str(), &before), 0);
  for (const int32_t lower : {0, 499, 500}) EXPECT_EQ(store.keep(folder_, lower), 500) << lower;
  struct stat after {};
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

// What a person or another tool would write as a number counts as one;
// only a text that holds no number is damage.
TEST_F(BestScoreStore, ScoresAreReadAsAPersonWouldWriteThem) {
  struct Case {
    std::string text;
    int32_t score;  // -1: damaged
  };
  const Case cases[] = {
      {"2130\n", 2130},
      {"2130", 2130},
      {"0\n", 0},
      {"5000\r\n", 5000},
      {"5000 \n", 5000},
      {"+5000\n", 5000},
      {"5000\n\n", 5000},
      {" \t5\r\n", 5},
      {"0007\n", 7},
      {"000000000000000000007\n", 7},
      {"2147483647\n", 2147483647},
      {"2147483648\n", 2147483647},
      {"99999999999\n", 2147483647},
      {"", -1},
      {"\n", -1},
      {"abc\n", -1},
      {"12a\n", -1},
      {"-5\n", -1},
      {"+\n", -1},
      {"++5\n", -1},
      {"1\n2\n", -1},
      {"5 000\n", -1},
      {std::string("7\0\n", 3), -1},
      {std::string(300, ' ') + "5", -1},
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
    // The next game, of 68 points, never lowers a number that was there.
    EXPECT_EQ(store.keep(folder_, 68), std::max(c.score, 68)) << '"' << c.text << '"';
    if (c.score >= 68) {
      EXPECT_EQ(contents(file()), c.text);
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

// A FIFO, a link or a hostile folder in place of the kept files: nothing
// hangs, no link is followed, nothing that was not read is replaced, and the
// best lives on for the run.
TEST_F(BestScoreStore, HostileFilesAreNeitherFollowedNorReplaced) {
  struct Setup {
    const char* name;
    void (*make)(const fs::path& root, const fs::path& folder);
  };
  std::vector<Setup> setups = {
      {"a FIFO as the score",
       [](const fs::path&, const fs::path& folder) {
         ASSERT_EQ(mkfifo((folder / "best-score").c_str(), 0600), 0);
       }},
      {"a dangling link as the score",
       [](const fs::path& root, const fs::path& folder) {
         fs::create_symlink(root / "target", folder / "best-score");
       }},
      {"a link to a file of 9000 as the score",
       [](const fs::path& root, const fs::path& folder) {
         write(root / "target", "9000\n");
         fs::create_symlink(root / "target", folder / "best-score");
       }},
      {"a dangling link as the lock",
       [](const fs::path& root, const fs::path& folder) {
         fs::create_symlink(root / "target", folder / "best-score.lock");
       }},
      {"a folder anyone may write to",
       [](const fs::path&, const fs::path& folder) {
         write(folder / "best-score", "30\n");
         fs::permissions(folder, fs::perms::all);
       }},
  };
  // Root reads any file, and only root can give a folder away.
  if (geteuid() == 0)
    setups.push_back({"a folder of another user", [](const fs::path&, const fs::path& folder) {
                        write(folder / "best-score", "30\n");
                        ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
                      }});
  else
    setups.push_back({"a score no one may read", [](const fs::path&, const fs::path& folder) {
                        write(folder / "best-score", "30\n");
                        fs::permissions(folder / "best-score", fs::perms::none);
                      }});
  for (const Setup& setup : setups) {
    SCOPED_TRACE(setup.name);
    fs::remove_all(root_ / "data");
    fs::remove(root_ / "target");
    fs::create_directories(folder_);
    setup.make(root_, folder_);
    const std::string before = contents(root_ / "target");
    struct stat was {};
    lstat(file().c_str(), &was);
    alarm(20);  // a FIFO opened blocking would hold the test here
    Store store;
    testing::internal::CaptureStderr();
    EXPECT_EQ(store.load(folder_), 0);
    EXPECT_EQ(store.keep(folder_, 68), 68);
    EXPECT_EQ(store.keep(folder_, 20), 68);
    const std::string told = testing::internal::GetCapturedStderr();
    alarm(0);
    EXPECT_NE(told.find("for this run only"), std::string::npos) << told;
    EXPECT_EQ(fs::exists(root_ / "target"), !before.empty()) << "a link was followed";
    EXPECT_EQ(contents(root_ / "target"), before);
    struct stat now {};
    lstat(file().c_str(), &now);
    EXPECT_EQ(now.st_ino, was.st_ino) << "what was not read was replaced";
    for (const std::string& name : namesIn(folder_))
      EXPECT_TRUE(name == "best-score" || name == "best-score.lock") << "left behind: " << name;
  }
}

// The lock file, held by "another game" until `release` is set.
int holdLock(const std::string& folder) {
  const int other = open((fs::path(folder) / platform::best::LockName).c_str(),
                         O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (other >= 0 && flock(other, LOCK_EX) != 0) {
    close(other);
    return -1;
  }
  return other;
}

// Another game holding the lock for ever stops neither a game's end nor a
// reset for longer than the bound; the best waits for the run's next save.
TEST_F(BestScoreStore, AHeldLockIsWaitedForABoundedTime) {
  fs::create_directories(folder_);
  write(file(), "100\n");
  const int other = holdLock(folder_);
  ASSERT_GE(other, 0);
  alarm(60);
  Store store;
  testing::internal::CaptureStderr();
  bool reset = true;
  std::thread resetting([&] { reset = Store().reset(folder_); });
  EXPECT_EQ(store.keep(folder_, 500), 500);
  resetting.join();
  EXPECT_FALSE(reset);
  const std::string told = testing::internal::GetCapturedStderr();
  alarm(0);
  EXPECT_NE(told.find("held its lock for more than 12 s"), std::string::npos) << told;
  EXPECT_EQ(contents(file()), "100\n");
  close(other);
  EXPECT_EQ(store.keep(folder_, 10), 500) << "the run's best is offered again";
  EXPECT_EQ(contents(file()), "500\n");
}

// A game whose save is slow holds the lock for as long as the save takes: a
// game ending meanwhile waits for it, and its higher best is kept.
TEST_F(BestScoreStore, ALockHeldForASlowSaveIsWaitedFor) {
  fs::create_directories(folder_);
  write(file(), "100\n");
  const int other = holdLock(folder_);
  ASSERT_GE(other, 0);
  std::thread slowSave([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    close(other);
  });
  Store store;
  testing::internal::CaptureStderr();
  EXPECT_EQ(store.keep(folder_, 500), 500);
  slowSave.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(contents(file()), "500\n");
}

// Temporary files of a save that was killed go at the next save, and only
// those: nothing else of the folder is touched.
TEST_F(BestScoreStore, WhatAKilledSaveLeftGoesAtTheNextSave) {
  fs::create_directories(folder_);
  const std::vector<std::string> left = {"best-score.AbC123", "best-game.ytrp.x_Y9zQ"};
  const std::vector<std::string> others = {"best-score.old", "best-score.lock",
                                           "settings.ini.AbC123", "best-score.AbC1234"};
  for (const std::string& name : left) write(fs::path(folder_) / name, "half");
  for (const std::string& name : others) write(fs::path(folder_) / name, "mine");
  EXPECT_EQ(Store().keep(folder_, 1), 1);
  std::vector<std::string> expected = others;
  expected.push_back("best-score");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(folder_), expected);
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
      // The root is a folder like any other, for data as for settings.
      {"/", "/home/elf", "/yuletrain"},
      {nullptr, "/", "/.local/share/yuletrain"},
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
    game::resetReplays();  // no game recorded by an earlier test ends here
    // Nor does a run's own best that an earlier test left.
    ASSERT_EQ(platform::resetBestScore(), 1);
  }
  void TearDown() override {
    platform::setScreenActive(false);
    dataHome_.reset();
    BestScoreStore::TearDown();
  }

  // Waits for the saves the game handed on.
  static void settle() { ASSERT_TRUE(platform::kept::finishSaves(platform::kept::SaveBound)); }

  // A recorded game from its first frame to its end with `score`.
  static void playTo(int32_t score) {
    game::g.records.gameState = game::StartFade;
    game::g.records.fadeLevel = 250;
    game::runPass();  // the fade ends: the game begins, and its recording
    game::runPass();
    lastSantaGone(score);
    game::runPass();
    game::g.records = game::startGameRecords();
  }

  // What --watch-best would play, or why not.
  static std::string watchBest() {
    game::Options options;
    options.watchBest = true;
    std::string problem;
    const auto replay = game::replayAsked(options, problem);
    return replay ? "the game of " + std::to_string(replay->finalScore) : problem;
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
  settle();
  EXPECT_EQ(contents(file()), "640\n");

  // The fade frames after it keep nothing more, and the reset keeps the best.
  game::g.records.score = 9000;
  game::runPass();
  settle();
  EXPECT_EQ(contents(file()), "640\n");
  game::g.records.fadeLevel = 250;
  game::runPass();
  EXPECT_EQ(game::g.records.gameState, game::Title);
  EXPECT_EQ(game::g.bestScore, 640);
}

// A recorded game that beats the best leaves its replay beside it; one that
// only equals it or falls short leaves the replay of the best as it is.
TEST_F(BestScoreInTheGame, TheBestGamesReplayIsKeptBesideItsScore) {
  const fs::path replay = fs::path(folder_) / "best-game.ytrp";
  auto keptScore = [&replay] {
    game::replay::Replay read;
    std::string problem;
    EXPECT_TRUE(game::replay::decode(contents(replay), read, problem)) << problem;
    return read.finalScore;
  };
  playTo(640);
  settle();
  EXPECT_EQ(keptScore(), 640);
  std::string bytes, problem;
  EXPECT_EQ(platform::loadBestReplay(bytes, problem), 1);
  EXPECT_EQ(bytes, contents(replay));
  for (const int32_t notBetter : {640, 300}) {
    playTo(notBetter);
    settle();
    EXPECT_EQ(keptScore(), 640) << notBetter;
  }
  playTo(2130);
  settle();
  EXPECT_EQ(keptScore(), 2130);
  // Forgetting the best forgets its game.
  testing::internal::CaptureStdout();
  EXPECT_EQ(game::resetBestScoreCommand(), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(fs::exists(replay));
  EXPECT_EQ(platform::loadBestReplay(bytes, problem), 0);
}

// A disk with room for a score but not for a game: every sync of a file
// longer than a score's fails as a full disk does.
int fullForGames(int file) {
  struct stat status {};
  if (fstat(file, &status) != 0) return -1;
  if (status.st_size <= 16) return ::fsync(file);
  errno = ENOSPC;
  return -1;
}

// The best score and its game are one: a new best that cannot keep its game
// keeps no game of another score beside it, and a game that another score
// owns (a crash between the renames) is never shown as the best.
TEST_F(BestScoreInTheGame, TheBestScoreAndItsGameAreKeptAsOne) {
  const fs::path replay = fs::path(folder_) / "best-game.ytrp";
  playTo(640);
  settle();
  EXPECT_EQ(watchBest(), "the game of 640");

  platform::kept::setSyncFile(fullForGames);
  testing::internal::CaptureStderr();
  playTo(2130);
  settle();
  const std::string told = testing::internal::GetCapturedStderr();
  platform::kept::setSyncFile(nullptr);
  EXPECT_EQ(contents(file()), "2130\n") << "the best was lost with its game";
  EXPECT_FALSE(fs::exists(replay)) << "the game of 640 stayed beside a best of 2130";
  EXPECT_NE(told.find("kept without it"), std::string::npos) << told;
  EXPECT_EQ(watchBest(), "no best game is kept yet");

  playTo(3000);
  settle();
  const std::string game3000 = contents(replay);
  write(file(), "5000\n");  // as a crash between the renames would leave them
  EXPECT_EQ(watchBest(), "the best game's replay (" + replay.string() +
                             ") is of a game of 3000 points, not of the best score, 5000: no "
                             "replay of the best game is kept");
  EXPECT_EQ(contents(replay), game3000);
}

// A reset in another window holds against this game, still running: it
// neither shows its own best again nor offers it with its next game.
TEST_F(BestScoreInTheGame, AResetHoldsAgainstAGameStillRunning) {
  EXPECT_EQ(platform::keepBestScore(591), 591);
  settle();
  EXPECT_TRUE(Store().reset(folder_));  // --reset-best, in another window
  EXPECT_EQ(platform::loadBestScore(), 0);
  EXPECT_EQ(platform::keepBestScore(100), 100);
  settle();
  EXPECT_EQ(contents(file()), "100\n");
}

// A best that could not be written during the run is tried once more at its
// end, and kept when it can be by then.
TEST_F(BestScoreInTheGame, ABestNotYetWrittenIsTriedAgainAtTheRunsEnd) {
  fs::create_directories(file());  // a folder in the score's place, for now
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::keepBestScore(700), 700);
  settle();
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(fs::is_directory(file()));
  EXPECT_EQ(platform::loadBestScore(), 700) << "the run holds it meanwhile";
  fs::remove(file());
  platform::best::saveWhatWaits();
  settle();
  EXPECT_EQ(contents(file()), "700\n");
}

// The best game is read under the rules of every kept file.
TEST_F(BestScoreInTheGame, TheBestGameIsReadUnderTheFoldersRules) {
  playTo(640);
  settle();
  fs::permissions(folder_, fs::perms::others_write, fs::perm_options::add);
  EXPECT_EQ(watchBest(),
            (fs::path(folder_) / "best-game.ytrp").string() + ": anyone may write to the folder");
  fs::permissions(folder_, fs::perms::others_write, fs::perm_options::remove);
  fs::rename(fs::path(folder_) / "best-game.ytrp", root_ / "elsewhere.ytrp");
  fs::create_symlink(root_ / "elsewhere.ytrp", fs::path(folder_) / "best-game.ytrp");
  EXPECT_EQ(watchBest(), (fs::path(folder_) / "best-game.ytrp").string() +
                             ": a symbolic link, which is not followed");
}

// A replay the player names on a pipe (/dev/stdin, a FIFO) is read to its
// end, however slowly it comes; the game's own files still refuse a FIFO.
TEST(ReplayFiles, AReplayOnAPipeIsReadToItsEnd) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string sent = "YTRP" + std::string(1000, 'x');  // less than a pipe holds
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // nothing there yet at first
    for (size_t at = 0; at < sent.size();) {
      const ssize_t wrote = ::write(ends[1], sent.data() + at, sent.size() - at);
      if (wrote <= 0) break;
      at += size_t(wrote);
    }
    close(ends[1]);
  });
  std::string bytes, problem;
  EXPECT_EQ(platform::readReplayFile("/dev/fd/" + std::to_string(ends[0]), bytes, problem), 1)
      << problem;
  writer.join();
  close(ends[0]);
  EXPECT_EQ(bytes, sent);
}

TEST_F(BestScoreInTheGame, ALowerScoreLeavesTheBestAndARunRecallsIt) {
  fs::create_directories(folder_);
  write(file(), "5000\n");
  game::recallBestScore();
  EXPECT_EQ(game::g.bestScore, 5000);
  lastSantaGone(4999);
  game::runPass();
  EXPECT_EQ(game::g.bestScore, 5000);
  settle();
  EXPECT_EQ(contents(file()), "5000\n");

  // Another game raised it meanwhile: this one's end shows that best.
  write(file(), "7000\n");
  lastSantaGone(6000);
  game::runPass();
  EXPECT_EQ(game::g.bestScore, 7000);
  settle();
  EXPECT_EQ(contents(file()), "7000\n");
}

// A disk that holds every sync until the test lets it go.
struct HeldDisk {
  static inline std::mutex mutex;
  static inline std::condition_variable changed;
  static inline bool held = true;
  static inline int syncs = 0;

  static int sync(int file) {
    std::unique_lock<std::mutex> lock(mutex);
    ++syncs;
    changed.notify_all();
    changed.wait(lock, [] { return !held; });
    return ::fsync(file);
  }
  static void hold() {
    const std::lock_guard<std::mutex> lock(mutex);
    held = true;
    syncs = 0;
  }
  static void waitForSyncs(int count) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [count] { return syncs >= count; });
  }
  static void release() {
    const std::lock_guard<std::mutex> lock(mutex);
    held = false;
    changed.notify_all();
  }
};

// The game's end and a settings save go on while the disk holds the sync:
// the frame is not held, and what was handed on is written once the disk
// answers. A save that outlives the bound leaves no temporary file.
TEST_F(BestScoreInTheGame, ASlowDiskHoldsNoFrame) {
  const ScopedVariable config("XDG_CONFIG_HOME", (root_ / "config").c_str());
  HeldDisk::hold();
  platform::kept::setSyncFile(HeldDisk::sync);
  alarm(30);  // a sync on the frame loop would hold the test here
  lastSantaGone(640);
  game::runPass();
  EXPECT_EQ(game::g.bestScore, 640);
  std::string problem;
  EXPECT_EQ(platform::writeSettings("mute = yes\n", problem), 1) << problem;
  HeldDisk::waitForSyncs(1);
  EXPECT_FALSE(fs::exists(file())) << "written before the disk answered";
  HeldDisk::release();
  settle();
  EXPECT_EQ(contents(file()), "640\n");
  EXPECT_EQ(contents(root_ / "config" / "yuletrain" / "settings.ini"), "mute = yes\n");

  HeldDisk::hold();
  EXPECT_EQ(platform::keepBestScore(900), 900);
  HeldDisk::waitForSyncs(1);
  EXPECT_FALSE(platform::kept::finishSaves(std::chrono::milliseconds(50)));
  EXPECT_EQ(namesIn(folder_), (std::vector<std::string>{"best-score", "best-score.lock"}))
      << "the save given up left its temporary file";
  HeldDisk::release();
  testing::internal::CaptureStderr();
  settle();
  testing::internal::GetCapturedStderr();
  alarm(0);
  platform::kept::setSyncFile(nullptr);
  EXPECT_EQ(contents(file()), "640\n");
  EXPECT_EQ(platform::resetBestScore(), 1);  // the run's own best goes too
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
