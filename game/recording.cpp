/*
 * Records a game as runs of unchanged input, plus a hash of the records every CheckEvery frames. A
 * replay plays back by feeding those runs in again and comparing the hashes. Playback::begin must
 * come before the first next(), and after() must follow each frame.
 */
#include "game/recording.h"

#include "model/records.h"
#include "platform/platform.h"

namespace game {

bool Recorder::take(const PassInput& input, FrameEvent event) {
  if (event == FrameEvent::GameBegins) {
    replay_ = {};
    replay_.gameVersion = YULE_VERSION;
    replay_.seed = g.gameSeed;
    recording_ = true;
    return false;
  }
  if (!recording_) return false;
  // Identical consecutive inputs extend the last run: a cursor held still for 90 frames costs one
  // run.
  if (!replay_.runs.empty() && replay_.runs.back().input == input)
    ++replay_.runs.back().frames;
  else
    replay_.runs.push_back({1, input});
  ++replay_.frameCount;
  if (replay_.frameCount % replay::CheckEvery == 0)
    replay_.checks.push_back(replay::recordsHash(g.records));
  if (event != FrameEvent::GameOver) return false;
  replay_.finalScore = g.records.score;
  recording_ = false;
  return true;
}

void Playback::begin() {
  g.records = startGameRecords();
  g.records.gameState = Playing;
  g.gameSeed = replay_.seed;
  platform::seedRandom(replay_.seed);
  platform::stopModule();  // no soundtrack during a game
  run_ = 0;
  inRun_ = 0;
  played_ = 0;
}

Course Playback::after(FrameEvent event) {
  ++played_;
  if (++inRun_ == replay_.runs[run_].frames) {
    ++run_;
    inRun_ = 0;
  }
  if (played_ % replay::CheckEvery == 0 &&
      replay_.checks[played_ / replay::CheckEvery - 1] != replay::recordsHash(g.records))
    return Course::Astray;
  const bool last = played_ == replay_.frameCount;
  // Finished only when the game ends on the last recorded frame with the recorded score; any other
  // ending, or reaching the last frame still playing, is Astray.
  if (event == FrameEvent::GameOver)
    return last && g.records.score == replay_.finalScore ? Course::Finished : Course::Astray;
  return last ? Course::Astray : Course::Going;
}

}  // namespace game
