// The settings file on disk, in a folder of the test's own: read whole,
// replaced whole, and every way it can fail reported, never thrown.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/kept_file.h"
#include "platform/sdl/settings_store.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// Points XDG_CONFIG_HOME and HOME at a fresh folder for one test.
class SettingsStore : public ::testing::Test {
 protected:
  // Each old value is saved as an optional, so that unset and empty are told apart when it is
  // restored.
  void SetUp() override {
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name,
                          value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    // mkdtemp rewrites the X's in place, so the pattern must be a writable array.
    char folder[] = "/tmp/yuletrain-settings-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root_ = folder;
    // Both variables point inside the fresh folder, so the HOME fallback also stays inside it.
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
    // Runs after the environment is restored and removes everything the test created.
    fs::remove_all(root_);
  }
  fs::path file() const { return root_ / "config" / "yuletrain" / "settings.ini"; }
  // A missing file gives an empty string.
  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path root_;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(SettingsStore, MissingThenWrittenWholeThenReadBack) {
  EXPECT_EQ(settingsPlace(), file().string());
  // The text starts non-empty to show that a missing file clears it.
  std::string text = "left alone", problem;
  EXPECT_EQ(readSettings(text, problem), SettingsMissing);
  EXPECT_EQ(text, "");
  EXPECT_NE(problem.find(file().string()), std::string::npos) << problem;

  ASSERT_EQ(writeSettings("scale = 2\n", problem), 1) << problem;
  // The second write must replace the first whole, leaving none of "scale = 2".
  ASSERT_EQ(writeSettings("scale = 3\nmute = yes\n", problem), 1) << problem;
  EXPECT_EQ(readSettings(text, problem), SettingsRead);
  EXPECT_EQ(text, "scale = 3\nmute = yes\n");
  // Nothing but the file is left in its folder: no temporary files.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(file().parent_path())) {
    EXPECT_EQ(entry.path(), file());
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(SettingsStore, WithoutXdgConfigHomeTheHomeConfigFolder) {
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(settingsPlace(), (root_ / ".config" / "yuletrain" / "settings.ini").string());
  std::string problem;
  EXPECT_EQ(writeSettings("mute = no\n", problem), 1) << problem;
  // The file is read straight from disk, so the test first waits until finishSaves reports that
  // the saves are done within SaveBound.
  ASSERT_TRUE(kept::finishSaves(kept::SaveBound));
  EXPECT_EQ(contents(root_ / ".config" / "yuletrain" / "settings.ini"), "mute = no\n");
}

TEST_F(SettingsStore, NoHomeMeansNoPlaceAndNothingSaved) {
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  // With neither variable set there is no place, and both the read and the write must name HOME in
  // their problem.
  EXPECT_EQ(settingsPlace(), "");
  std::string text, problem;
  EXPECT_EQ(readSettings(text, problem), SettingsMissing);
  EXPECT_NE(problem.find("HOME"), std::string::npos) << problem;
  EXPECT_EQ(writeSettings("scale = 2\n", problem), 0);
  EXPECT_NE(problem.find("HOME"), std::string::npos) << problem;
}

TEST_F(SettingsStore, UnreadableAndUnwritablePlacesAreReportedAndLeaveTheOldFile) {
  std::string text, problem;
  // A folder where the file should be: it cannot be read, nor replaced.
  fs::create_directories(file());
  EXPECT_EQ(readSettings(text, problem), SettingsUnreadable);
  EXPECT_NE(problem.find(file().string()), std::string::npos) << problem;
  EXPECT_EQ(writeSettings("scale = 2\n", problem), 0);
  EXPECT_FALSE(problem.empty());
  EXPECT_TRUE(fs::is_directory(file()));
  fs::remove_all(file().parent_path());

  // A file where the folder should be.
  fs::create_directories(file().parent_path().parent_path());
  // A plain file is written where the settings folder should be; the failed write must leave its
  // contents untouched.
  std::ofstream(file().parent_path()) << "not a folder";
  EXPECT_EQ(writeSettings("scale = 2\n", problem), 0);
  EXPECT_NE(problem.find(file().string()), std::string::npos) << problem;
  EXPECT_EQ(contents(file().parent_path()), "not a folder");
  fs::remove(file().parent_path());

  // A FIFO, a link or a folder anyone may write to: nothing hangs, nothing is
  // followed, and nothing is replaced.
  fs::create_directories(file().parent_path());
  ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
  alarm(20);  // a FIFO opened blocking would hold the test here
  EXPECT_EQ(readSettings(text, problem), SettingsUnreadable);
  // Cancels the alarm once the read has come back.
  alarm(0);
  EXPECT_NE(problem.find("not a regular file"), std::string::npos) << problem;
  EXPECT_EQ(writeSettings("scale = 2\n", problem), 0);
  EXPECT_TRUE(fs::is_fifo(file()));
  fs::remove(file());
  // The link points at a path that does not exist, so any write through it would create
  // root_/target.
  fs::create_symlink(root_ / "target", file());
  EXPECT_EQ(readSettings(text, problem), SettingsUnreadable);
  EXPECT_EQ(writeSettings("scale = 2\n", problem), 0);
  ASSERT_TRUE(kept::finishSaves(kept::SaveBound));
  EXPECT_FALSE(fs::exists(root_ / "target")) << "a link was followed";
  fs::remove(file());
  // perms::all makes the folder writable by anyone, and both the read and the write must then
  // refuse.
  fs::permissions(file().parent_path(), fs::perms::all);
  EXPECT_EQ(readSettings(text, problem), SettingsUnreadable);
  EXPECT_NE(problem.find("anyone may write"), std::string::npos) << problem;
  EXPECT_EQ(writeSettings("scale = 2\n", problem), 0);
  EXPECT_FALSE(fs::exists(file()));
  fs::remove_all(file().parent_path());

  // Far too large to be settings.
  fs::create_directories(file().parent_path());
  // 200000 bytes must be refused, and the text left empty.
  std::ofstream(file()) << std::string(200000, 'x');
  EXPECT_EQ(readSettings(text, problem), SettingsUnreadable);
  EXPECT_EQ(text, "");
  EXPECT_NE(problem.find("too large"), std::string::npos) << problem;
}

TEST(SettingsPlace, FollowsTheXdgRules) {
  using platform::host::settingsPath;
  const std::string file = "/yuletrain/settings.ini";
  // An absolute XDG_CONFIG_HOME is used with any trailing slash dropped. A null, empty or relative
  // one falls back to HOME/.config. With no usable absolute path the result is empty.
  EXPECT_EQ(settingsPath("/x/config", "/home/p"), "/x/config" + file);
  EXPECT_EQ(settingsPath("/x/config/", "/home/p"), "/x/config" + file);
  EXPECT_EQ(settingsPath(nullptr, "/home/p"), "/home/p/.config" + file);
  EXPECT_EQ(settingsPath("", "/home/p"), "/home/p/.config" + file);
  EXPECT_EQ(settingsPath("relative/dir", "/home/p"), "/home/p/.config" + file);
  EXPECT_EQ(settingsPath(nullptr, "/home/p/"), "/home/p/.config" + file);
  EXPECT_EQ(settingsPath("/", nullptr), file);
  EXPECT_EQ(settingsPath(nullptr, "/"), "/.config" + file);  // the root is a home too
  EXPECT_EQ(settingsPath(nullptr, nullptr), "");
  EXPECT_EQ(settingsPath(nullptr, ""), "");
  EXPECT_EQ(settingsPath("relative", "also/relative"), "");
}

}  // namespace
