// A replay: the seed of one game and the input of each of its frames, with a
// hash of the game's records every 61 frames (about a second), so that a
// replay that goes its own way is caught within the second it does. The
// format is described in docs/replays.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/pass.h"
#include "model/records.h"

namespace game::replay {

inline constexpr char Magic[4] = {'Y', 'T', 'R', 'P'};
inline constexpr uint16_t FormatVersion = 1;
// Frames between two checks of the game's records: one second of the cap.
inline constexpr int32_t CheckEvery = 61;
// A day of play; a longer replay is damage, not a game.
inline constexpr uint32_t MaxFrames = uint32_t(CheckEvery) * 60 * 60 * 24;
// More than the longest replay ever takes (every frame a run of its own).
inline constexpr size_t MaxBytes = size_t(MaxFrames) * 16;

// The same input for `frames` frames in a row.
struct Run {
  uint32_t frames = 0;
  PassInput input;
  bool operator==(const Run&) const = default;
};

struct Replay {
  std::string gameVersion;  // of the program that recorded it
  uint32_t seed = 0;
  uint32_t frameCount = 0;
  int32_t finalScore = 0;
  std::vector<Run> runs;         // covering frameCount frames
  std::vector<uint32_t> checks;  // recordsHash after frames 61, 122, ...
  bool operator==(const Replay&) const = default;
};

// The FNV-1a hash of the game records, field by field, little-endian: alike
// on every host.
uint32_t recordsHash(const GameRecords& records);
// FNV-1a over bytes, continuing from `hash`.
uint32_t fnv1a(std::string_view bytes, uint32_t hash = 2166136261u);

// The replay as the bytes of a file (a string holds them, any byte value).
std::string encode(const Replay& replay);
// Reads a replay's bytes; false with `problem` saying, for a player, what is
// wrong (not a replay, from a newer Yuletrain, truncated, damaged). Reads
// nothing outside `bytes`.
bool decode(std::string_view bytes, Replay& replay, std::string& problem);

}  // namespace game::replay
