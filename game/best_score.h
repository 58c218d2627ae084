// The best score: kept between games and runs, shown in the window's caption
// (the game's screens stay as they always were).
#pragma once

#include <cstdint>
#include <string>

#include "game/options.h"

namespace game {

// "Yuletrain - best 2130"; with no best yet (0), the game's own notice.
std::string windowCaption(int32_t bestScore);
// "Yuletrain - replay of a game of 2130 points", while one is watched.
std::string replayCaption(int32_t finalScore);
// Start-up, before the window opens: the best kept from earlier runs.
void recallBestScore();
// The end of a game, in the frame that lost the last Santa: its final score
// is offered as the best with its replay (empty when not recorded), and the
// caption follows the best kept.
void recordFinalScore(const std::string& replay);

// For --help: where the best score is kept (nowhere with HOME unset).
KeptFile bestScoreFile();
// --reset-best: forgets the kept best and says so. 0 when done, 1 when not.
int resetBestScoreCommand();

}  // namespace game
