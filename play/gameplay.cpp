#include "play/gameplay.h"

#include "platform/platform.h"
#include "play/santas.h"
#include "play/scenery.h"
#include "play/score.h"

namespace play {

// The order is the game: the picture shows where things stood after the last
// frame, the obstacles move before the Santas meet them, and the speed follows
// the score only after the Santas have scored.
void gameplayFrame(int32_t cursorX, int32_t cursorY) {
  platform::clearFrame(0, 0, 0);
  drawSky();
  drawAndMoveMountains();
  drawSantas();
  drawGroundObstacle();
  drawInsect();
  drawPresent();
  drawAndMoveSnow();
  moveOrPlaceInsect();
  moveOrPlacePresent();
  moveOrPlaceGroundObstacle();
  walkingStep();
  santaSteps(cursorX, cursorY);
  setScrollSpeed();
  drawScoreLine();
  stepGameOverFade();
  resetWhenFaded();
}

}  // namespace play
