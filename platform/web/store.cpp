// What the player keeps in a browser: the best score and the settings, in
// the page's local storage. Where it cannot be read or written, the run's
// own values stand in, as on a desktop without a data folder.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/kept_score.h"
#include "platform/platform.h"
#include "platform/web/host_js.h"

namespace platform {

namespace {

constexpr const char* BestKey = "yuletrain.best";
constexpr const char* SettingsKey = "yuletrain.settings";
constexpr const char* ReplayKey = "yuletrain.best-game";

struct Kept {
  bool found = false;
  bool readable = true;
  std::string text;
};

Kept read(const char* key) {
  int32_t ok = 1;
  std::unique_ptr<char, decltype(&std::free)> value(yule_storageGet(key, &ok), &std::free);
  Kept kept;
  kept.readable = ok != 0;
  if (value) {
    kept.found = true;
    kept.text = value.get();
  }
  return kept;
}

int32_t runBest = 0;  // the best this run has seen, kept or not
bool toldDamaged = false;

kept::KeptScore keptBest() {
  const Kept stored = read(BestKey);
  if (!stored.readable) return {kept::Found::Unreadable, 0};
  if (!stored.found) return {kept::Found::Missing, 0};
  const kept::KeptScore found = kept::scoreFromText(stored.text);
  if (found.found == kept::Found::Damaged && !toldDamaged)
    std::fprintf(stderr, "yuletrain: the kept best score is damaged; counting it as 0\n");
  toldDamaged = toldDamaged || found.found == kept::Found::Damaged;
  return found;
}

}  // namespace

// ---------------------------------------------------------------- best score

int32_t loadBestScore() {
  runBest = kept::bestKnown(keptBest(), runBest);
  return runBest;
}

int32_t keepBestScore(int32_t score) {
  // Another tab may have raised the best meanwhile; what cannot be read is
  // left as it is.
  const kept::KeptScore found = keptBest();
  runBest = kept::bestKnown(found, std::max(runBest, score));
  if (const auto better = kept::scoreToWrite(found, score))
    yule_storageSet(BestKey, decimalText(*better).c_str());
  return runBest;
}

int32_t resetBestScore() {
  runBest = 0;
  toldDamaged = false;
  return yule_storageRemove(BestKey) != 0 || !read(BestKey).found ? 1 : 0;
}

std::string bestScoreLocation() { return std::string("the page's local storage (") + BestKey + ")"; }

// ---------------------------------------------------------------- replays

int32_t keepBestReplay(int32_t score, const std::string& replay) {
  // Only the game whose score is the best kept leaves its replay.
  const kept::KeptScore found = keptBest();
  if (found.found != kept::Found::Score || found.score != score) return 0;
  return yule_storageSetBytes(ReplayKey, reinterpret_cast<const uint8_t*>(replay.data()),
                              int32_t(replay.size()));
}

int32_t loadBestReplay(std::string& replay, std::string&) {
  int32_t size = 0;
  std::unique_ptr<uint8_t, decltype(&std::free)> bytes(yule_storageGetBytes(ReplayKey, &size),
                                                       &std::free);
  if (!bytes) return 0;
  replay.assign(reinterpret_cast<const char*>(bytes.get()), size_t(size));
  return 1;
}

int32_t forgetBestReplay() { return yule_storageRemove(ReplayKey) != 0 ? 1 : 0; }

std::string bestReplayLocation() { return std::string("the page's local storage (") + ReplayKey + ")"; }

int32_t readReplayFile(const std::string&, std::string&, std::string& problem) {
  problem = "cannot be read: a browser's game reads no files";
  return 0;
}

int32_t unpackLinkBytes(const std::string&, std::string&) { return 0; }

// ---------------------------------------------------------------- settings

std::string settingsPlace() { return std::string("the page's local storage (") + SettingsKey + ")"; }

int32_t readSettings(std::string& text, std::string& problem) {
  const Kept kept = read(SettingsKey);
  if (!kept.readable) {
    problem = "the page's local storage cannot be read";
    return SettingsUnreadable;
  }
  if (!kept.found) {
    problem = "no settings kept yet";
    return SettingsMissing;
  }
  text = kept.text;
  return SettingsRead;
}

int32_t writeSettings(const std::string& text, std::string& problem) {
  if (yule_storageSet(SettingsKey, text.c_str()) != 0) return 1;
  problem = "the page's local storage cannot be written";
  return 0;
}

}  // namespace platform
