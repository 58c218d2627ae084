// Recording a game as it is played, and playing a replay back through the
// same frames, checking that it goes the way it went.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/pass.h"
#include "game/replay.h"

namespace game {

// Follows the frames the game runs: from the frame after the start fade to
// the one that loses the last Santa, it keeps each frame's input and, every
// 61 frames, a hash of the game's records.
class Recorder {
 public:
  // After each frame, with the input it ran on and what it did. True when
  // this frame finished a game: its replay is then ready.
  bool take(const PassInput& input, FrameEvent event);
  // The replay of the game just finished.
  const replay::Replay& finished() const { return replay_; }

 private:
  replay::Replay replay_;
  bool recording_ = false;
};

// How a replay is going.
enum class Course {
  Going,     // on course, frames still to come
  Finished,  // ended as recorded, with the recorded score
  Astray,    // went another way than recorded
};

// Plays a replay back, a frame at a time: next() gives the input of the next
// frame, the caller runs it, and after() checks the game against the record.
class Playback {
 public:
  explicit Playback(replay::Replay replay) : replay_(std::move(replay)) {}
  // Puts the game where the replay begins: the game records at their
  // start-up values in the first frame of play, the generator at the seed.
  void begin();
  PassInput next() const { return replay_.runs[run_].input; }
  Course after(FrameEvent event);
  // Frames played so far.
  uint32_t played() const { return played_; }
  // The second (61 frames) in which the replay went astray, counted from 1.
  uint32_t secondAstray() const { return (played_ + replay::CheckEvery - 1) / replay::CheckEvery; }
  const replay::Replay& replay() const { return replay_; }

 private:
  replay::Replay replay_;
  size_t run_ = 0;
  uint32_t inRun_ = 0;
  uint32_t played_ = 0;
};

}  // namespace game
