// The score line, the end of a game, its fade and the return to the title.
#pragma once

namespace play {

// Faster by one pixel per frame for every 2000 points; moves from the next frame.
void setScrollSpeed();
// "Score: n", and "Game Over" with the change to GameOverFade once no Santa is left.
void drawScoreLine();
// One level darker per frame while the game-over fade runs.
void stepGameOverFade();
// Once the fade has passed 250: every game record back to its start, music again.
void resetWhenFaded();

}  // namespace play
