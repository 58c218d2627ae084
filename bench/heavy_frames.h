// The costliest frames the game draws, set up alike for the native benchmarks
// and for the browser's bench program.
#pragma once

#include "model/records.h"

namespace bench {

// A fresh software screen with the game's fonts and sprites, the records at
// their start-up values and the generator seeded.
void startGame();
// Frees the sprites again.
void endGame();

// The Santa at its largest (764 pixels across), the start-fade overlay over
// it, and the longest ticker line on top.
void heaviestTitleFrame();

// All five Santas, the sign post, the insect and the present on screen, the
// score line, and the game-over overlay blended over it all.
game::GameRecords busyGameRecords();
void heaviestGameplayFrame(const game::GameRecords& busy);

}  // namespace bench
