// The command line: what a player can ask for when starting the game. The
// parsing is pure, so that every line a player might type can be tried.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

enum class Display { Remembered, Window, Fullscreen };

inline constexpr int32_t FitScale = 0;  // the largest scale that fits the desktop
inline constexpr int32_t MaxScale = 8;

// A scale as a player writes it, on the command line or in the settings:
// "auto" (FitScale) or a whole number from 1 to MaxScale; nothing otherwise.
std::optional<int32_t> scaleFromText(std::string_view text);

struct Options {
  bool help = false;
  bool version = false;
  std::optional<int32_t> scale;  // FitScale or 1..MaxScale; unset: as remembered
  Display display = Display::Remembered;
  bool mute = false;
  bool resetBest = false;
  std::string watch;       // a replay to watch: a file, or a link or its fragment
  bool watchBest = false;  // the best game's replay
  std::string check;       // a replay to check with no window
};

struct ParsedOptions {
  Options options;
  std::string error;  // what was wrong with the line; empty when understood
};

// The arguments after the program's name.
ParsedOptions parseOptions(const std::vector<std::string_view>& arguments);

// A file the game keeps for the player: where it lives (empty: nowhere, as
// no folder is set) and what it holds.
struct KeptFile {
  std::string place;
  const char* holds;
};
// The help: usage, every option, every key and the files the game keeps.
std::string helpText(const std::vector<KeptFile>& files);
// An argument (a file name, a link) as a message shows it: control
// characters escaped, so that none can move a terminal's cursor or change
// its state, and cut after MaxShown characters, saying how long it was.
inline constexpr size_t MaxShown = 200;
std::string shown(std::string_view argument);
// One line for errors: how the command is used.
std::string usageLine();
std::string versionText();

}  // namespace game
