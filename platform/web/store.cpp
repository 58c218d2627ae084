// What the player keeps in a browser: the best score and the settings, in
// the page's local storage. Where it cannot be read or written, the run's
// own values stand in, as on a desktop without a data folder.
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

Kept stored(const char* key) {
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

// The best score in the page's storage: what the shared keeper needs of a
// page. A page has no lock to take: another tab's game may end between the
// read and the write.
class PageShelf : public kept::ScoreShelf {
 public:
  std::string folder() const override { return path(); }
  std::string whyNowhere() const override { return {}; }
  std::string path() const override {
    return std::string("the page's local storage (") + BestKey + ")";
  }
  kept::Reading read() override {
    const Kept best = stored(BestKey);
    if (!best.readable) return {kept::Reading::Is::Failed, {}, "the browser refuses it"};
    if (!best.found) return {};
    return {kept::Reading::Is::Text, best.text, {}};
  }
  std::string hold() override { return {}; }
  void letGo() override {}
  std::string replace(int32_t score) override {
    if (yule_storageSet(BestKey, decimalText(score).c_str()) != 0) return {};
    return "the browser refuses it";
  }
  std::string remove() override {
    if (yule_storageRemove(BestKey) != 0 || !stored(BestKey).found) return {};
    return "the browser refuses it";
  }
};

kept::BestKeeper keeper;

}  // namespace

// ---------------------------------------------------------------- best score

int32_t loadBestScore() {
  PageShelf shelf;
  return keeper.load(shelf);
}

// Another tab may have raised the best meanwhile; what cannot be read is
// left as it is.
int32_t keepBestScore(int32_t score) {
  PageShelf shelf;
  return keeper.keep(shelf, score);
}

int32_t resetBestScore() {
  PageShelf shelf;
  return keeper.reset(shelf) ? 1 : 0;
}

std::string bestScoreLocation() { return PageShelf().path(); }

// ---------------------------------------------------------------- replays

int32_t keepBestReplay(int32_t score, const std::string& replay) {
  // Only the game whose score is the best kept leaves its replay.
  PageShelf shelf;
  if (!kept::BestKeeper::holds(shelf, score)) return 0;
  return yule_storageSetBytes(ReplayKey, reinterpret_cast<const uint8_t*>(replay.data()),
                              int32_t(replay.size()));
}

int32_t loadBestReplay(std::string& replay, std::string& problem) {
  int32_t size = 0;
  std::unique_ptr<uint8_t, decltype(&std::free)> bytes(yule_storageGetBytes(ReplayKey, &size),
                                                       &std::free);
  if (!bytes) {
    problem = "no best game is kept yet";
    return 0;
  }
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
  const Kept kept = stored(SettingsKey);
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
