/*
 * Connects the replay file format to the running game through one file-scope Replays value. Before
 * any window opens, replayAsked or loadReplay turn a file, a link or the host's bytes into a
 * Replay, or into a sentence for the player. watchReplay starts a Playback. From then on, each
 * frame's input comes from watchedInput while watching() is true, and afterFrame either advances
 * the playback or hands the frame to the recorder, offering the score at game over.
 * checkReplayCommand instead drives a Playback alone, headless, until it ends.
 */
#include "game/watch.h"

#include <cstdio>

#include "game/base64url.h"
#include "game/best_score.h"
#include "game/shell.h"
#include "model/records.h"
#include "platform/platform.h"

namespace game {

namespace {

constexpr std::string_view LinkKey = "replay=";

// The single state of replays for the whole run: the recorder of played games, the playback in
// progress, and whether the game on screen began as a watched one.
struct Replays {
  Recorder recorder;
  std::optional<Playback> watched;
  // A watched game is no player's, also after a replay that went astray:
  // its score is offered to no one, until the title is back.
  bool watchedGame = false;
};

// resetReplays replaces it whole with a value-initialised one.
Replays replays;

void say(const std::string& line) { std::fprintf(stderr, "yuletrain: %s\n", line.c_str()); }

// Prefixes `name` to decode's reason, so the player reads which replay was at fault.
std::optional<replay::Replay> decoded(const std::string& bytes, const std::string& name,
                                      std::string& problem) {
  replay::Replay read;
  std::string why;
  if (replay::decode(bytes, read, why)) return read;
  problem = name + " " + why;
  return std::nullopt;
}

// Once playback ends, the caption goes back from the replay's score to the best score.
void stopWatching() {
  replays.watched.reset();
  platform::setWindowCaption(windowCaption(g.bestScore).c_str());
}

// The game just finished offers its score as the best, and its replay to be
// kept with it when it is.
void endOfGame(bool recorded) {
  // When the recorder did not take the whole game, an empty string goes with the score instead of
  // encoded bytes.
  recordFinalScore(recorded ? replay::encode(replays.recorder.finished()) : std::string());
}

// The best game kept, when it is the game of the best score kept: a crash
// between the two renames, or an older Yuletrain, can leave the game of
// another score beside it, which is never shown as the best.
std::optional<replay::Replay> bestGame(std::string& problem) {
  std::string bytes, why;
  // 1 is a replay loaded. 0 means none is kept yet. Any other value is a failure explained by
  // `why`.
  if (const int32_t found = platform::loadBestReplay(bytes, why); found != 1) {
    problem = found == 0 ? "no best game is kept yet" : why;
    return std::nullopt;
  }
  std::optional<replay::Replay> best = decoded(bytes, "the best game's replay", problem);
  const int32_t bestScore = platform::loadBestScore();
  // The replay's own final score must equal the best score kept, or it is not offered at all.
  if (best && best->finalScore != bestScore) {
    problem = "the best game's replay (" + platform::bestReplayLocation() + ") is of a game of " +
              std::to_string(best->finalScore) + " points, not of the best score, " +
              std::to_string(bestScore) + ": no replay of the best game is kept";
    return std::nullopt;
  }
  return best;
}

}  // namespace

bool looksLikeLink(std::string_view what) {
  return what.starts_with('#') || what.starts_with(LinkKey) ||
         what.find("://") != std::string_view::npos;
}

std::optional<std::string> packedFromLink(std::string_view link) {
  // Examples: "replay=abc&x=1" starts at 0 and yields the text "abc"; "page#replay=abc" has '#' at
  // 4, so `at` becomes 5. A fragment not starting with "replay=" gives nothing.
  size_t at = link.starts_with(LinkKey) ? 0 : std::string_view::npos;
  if (const size_t hash = link.find('#');
      at != 0 && hash != std::string_view::npos && link.substr(hash + 1).starts_with(LinkKey))
    at = hash + 1;
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view text = link.substr(at + LinkKey.size());
  // Everything from the first '&' on is another parameter, not part of the replay.
  text = text.substr(0, text.find('&'));
  return fromBase64Url(text);
}

std::optional<replay::Replay> loadReplay(const std::string& what, std::string& problem) {
  std::string bytes;
  if (looksLikeLink(what)) {
    const auto packed = packedFromLink(what);
    if (!packed) {
      // The message differs when "replay=" appears at all: then the link was meant to carry a
      // replay and is broken.
      problem = what.find("replay=") == std::string::npos
                    ? "the link " + shown(what) + " carries no replay (#replay=...)"
                    : "the replay's link is damaged or cut short";
      return std::nullopt;
    }
    if (platform::unpackLinkBytes(*packed, bytes) == 0) {
      problem = "the replay's link is damaged or cut short";
      return std::nullopt;
    }
    return decoded(bytes, "the replay's link", problem);
  }
  // Only text that does not look like a link is read as a file.
  std::string why;
  if (platform::readReplayFile(what, bytes, why) == 0) {
    problem = shown(what) + " " + why;
    return std::nullopt;
  }
  return decoded(bytes, shown(what), problem);
}

std::optional<replay::Replay> replayAsked(const Options& options, std::string& problem) {
  // --watch wins over --watch-best, and both over what the host was given. An empty host string
  // means no replay and leaves `problem` empty.
  if (!options.watch.empty()) return loadReplay(options.watch, problem);
  if (options.watchBest) return bestGame(problem);
  const std::string fromHost = platform::replayToWatch();
  if (fromHost.empty()) return std::nullopt;
  return decoded(fromHost, "the replay's link", problem);
}

int checkReplayCommand(const std::string& what) {
  std::string problem;
  std::optional<replay::Replay> replay = loadReplay(what, problem);
  if (!replay) {
    say(problem);
    return 2;
  }
  startHidden();
  Playback playback(std::move(*replay));
  playback.begin();
  Course course = Course::Going;
  while (course == Course::Going) course = playback.after(runFrame(playback.next()));
  platform::stopPlatform();
  if (course == Course::Astray) {
    say(shown(what) + " went its own way in second " + std::to_string(playback.secondAstray()) +
        " (frame " + std::to_string(playback.played()) + " of " +
        std::to_string(playback.replay().frameCount) + ")");
    return 1;
  }
  // The score printed is the one the game reached when played again, not the one stored in the
  // replay.
  std::printf("score %d frames %u\n", g.records.score, playback.played());
  return 0;
}

void watchReplay(replay::Replay replay) {
  // Read before the move, as the replay is moved into the optional.
  const int32_t score = replay.finalScore;
  replays.watched.emplace(std::move(replay));
  replays.watched->begin();
  replays.watchedGame = true;
  platform::setWindowCaption(replayCaption(score).c_str());
}

bool watching() { return replays.watched.has_value(); }

// Dereferences without a check: call it only while watching() is true.
PassInput watchedInput() { return replays.watched->next(); }

void afterFrame(const PassInput& input, FrameEvent event) {
  if (replays.watched) {
    // Any course other than Going ends the playback. Astray is also reported, and the player plays
    // on from that frame.
    const Course course = replays.watched->after(event);
    if (course == Course::Astray)
      say("the replay went its own way in second " +
          std::to_string(replays.watched->secondAstray()) + "; the game plays on from there");
    if (course != Course::Going) stopWatching();
    // Frames of a watched replay are never given to the recorder.
    return;
  }
  if (replays.watchedGame) {
    // The watched game, even when played on after playback stopped, is not recorded until a frame
    // returns to the title.
    replays.watchedGame = event != FrameEvent::BackToTitle;
    return;
  }
  const bool recorded = replays.recorder.take(input, event);
  // Only a game played from the title by the player reaches this point and offers its score.
  if (event == FrameEvent::GameOver) endOfGame(recorded);
}

void resetReplays() { replays = {}; }

}  // namespace game
