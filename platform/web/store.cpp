// What the player keeps in a browser: the best score and the settings, in
// the page's local storage. Where it cannot be read or written, the run's
// own values stand in, as on a desktop without a data folder.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/kept_score.h"
#include "platform/core/kept_settings.h"
#include "platform/platform.h"
#include "platform/web/host_js.h"

namespace platform {

namespace {

constexpr const char* BestKey = "yuletrain.best";
constexpr const char* SettingsKey = "yuletrain.settings";
constexpr const char* ReplayKey = "yuletrain.best-game";

constexpr const char* Refused = "the browser refuses it";

std::string placeOf(const char* key) {
  return std::string("the page's local storage (") + key + ")";
}

// What the page keeps under `key`.
kept::Reading stored(const char* key) {
  int32_t ok = 1;
  std::unique_ptr<char, decltype(&std::free)> value(yule_storageGet(key, &ok), &std::free);
  if (ok == 0) return {kept::Reading::Is::Failed, {}, Refused};
  if (!value) return {};
  return {kept::Reading::Is::Text, value.get(), {}};
}

// The best score in the page's storage: what the shared keeper needs of a
// page. A page has no lock to take: another tab's game may end between the
// read and the write.
class PageShelf : public kept::ScoreShelf {
 public:
  std::string folder() const override { return path(); }
  std::string whyNowhere() const override { return {}; }
  std::string path() const override { return placeOf(BestKey); }
  kept::Reading read() override { return stored(BestKey); }
  std::string hold() override { return {}; }
  void letGo() override {}
  // The game first: a page closed between the two leaves a game no score
  // owns, which is never shown.
  std::string replace(int32_t score, const std::string& game) override {
    const bool gameKept = game.empty() ||
                          yule_storageSetBytes(ReplayKey,
                                               reinterpret_cast<const uint8_t*>(game.data()),
                                               int32_t(game.size())) != 0;
    if (!gameKept || yule_storageSet(BestKey, decimalText(score).c_str()) == 0) return Refused;
    if (game.empty()) yule_storageRemove(ReplayKey);
    return {};
  }
  std::string remove() override {
    const bool gone =
        (yule_storageRemove(BestKey) != 0 || stored(BestKey).is == kept::Reading::Is::Missing) &&
        yule_storageRemove(ReplayKey) != 0;
    return gone ? "" : Refused;
  }
};

kept::BestKeeper keeper;

}  // namespace

// ---------------------------------------------------------------- best score

int32_t loadBestScore() {
  PageShelf shelf;
  const int32_t best = keeper.load(shelf);
  yule_bestLoaded(best);
  return best;
}

// Another tab may have raised the best meanwhile; what cannot be read is
// left as it is.
int32_t keepBestScore(int32_t score, const std::string& replay) {
  PageShelf shelf;
  const int32_t best = keeper.keep(shelf, score, replay);
  // A phone's browser and an installed app show no title bar.
  yule_gameScored(score, best);
  return best;
}

int32_t resetBestScore() {
  PageShelf shelf;
  return keeper.reset(shelf) ? 1 : 0;
}

std::string bestScoreLocation() { return PageShelf().path(); }

// ---------------------------------------------------------------- replays

int32_t loadBestReplay(std::string& replay, std::string&) {
  int32_t size = 0;
  std::unique_ptr<uint8_t, decltype(&std::free)> bytes(yule_storageGetBytes(ReplayKey, &size),
                                                       &std::free);
  if (!bytes) return 0;
  replay.assign(reinterpret_cast<const char*>(bytes.get()), size_t(size));
  return 1;
}

std::string bestReplayLocation() { return placeOf(ReplayKey); }

int32_t readReplayFile(const std::string&, std::string&, std::string& problem) {
  problem = "cannot be read: a browser's game reads no files";
  return 0;
}

int32_t unpackLinkBytes(const std::string&, std::string&) { return 0; }

// ---------------------------------------------------------------- settings

std::string settingsPlace() { return placeOf(SettingsKey); }

int32_t readSettings(std::string& text, std::string& problem) {
  return kept::settingsFrom(stored(SettingsKey), settingsPlace(), text, problem);
}

int32_t writeSettings(const std::string& text, std::string& problem) {
  if (yule_storageSet(SettingsKey, text.c_str()) != 0) return 1;
  problem = "the page's local storage cannot be written";
  return 0;
}

}  // namespace platform
