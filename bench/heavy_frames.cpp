/*
 * Puts the game's globals and records into fixed states and draws the costliest title and gameplay
 * frames from them, for the native and browser benchmarks alike. startGame must run first: it
 * resets the sprites and globals, makes the fonts and sprites, and seeds the generator with 1 so
 * every run draws the same frames; endGame frees the sprites.
 */
#include "bench/heavy_frames.h"

#include "game/pass.h"
#include "game/shell.h"
#include "media/catalogue.h"
#include "platform/core/screen.h"
#include "platform/platform.h"
#include "screens/ticker.h"
#include "screens/title.h"

namespace bench {

using game::g;

void startGame() {
  platform::resetSprites();
  platform::setScreenActive(true);
  // The globals are reset to their defaults before the startup values are set over them.
  g = game::Globals{};
  game::setFirstStartupValues();
  game::setRemainingStartupValues();
  game::makeFonts();
  media::makeSprites();
  platform::seedRandom(1);
}

void endGame() { platform::resetSprites(); }

void heaviestTitleFrame() {
  g.logoMotion = {253, 761, 1, 30, 1};  // drawn as 254 and 764
  g.records.gameState = game::StartFade;
  g.records.fadeLevel = 100;
  g.musicVolume = 40;
  g.tickerLine = 14;
  g.tickerFrames = 100;
  screens::titleFrame();
  screens::tickerFrame();
}

game::GameRecords busyGameRecords() {
  game::GameRecords busy = game::startGameRecords();
  busy.gameState = game::GameOverFade;
  busy.fadeLevel = 100;
  busy.score = 12345;
  busy.groundObstacle = game::RowSignPost;
  busy.sceneTable[game::RowSignPost].x = 400;
  busy.sceneTable[game::RowInsect] = {media::SpriteInsect, 460, 120};
  busy.sceneTable[game::RowPresent] = {media::SpritePresent, 540, 100};
  busy.sceneTable[game::RowSnowSecond].x = 300;
  busy.sceneTable[game::RowMountainsSecond].x = 320;
  return busy;
}

void heaviestGameplayFrame(const game::GameRecords& busy) {
  // The records are copied in anew before each frame, so every timed frame starts from the same
  // state, whatever runFrame changed in the last one.
  g.records = busy;
  game::runFrame({});
}

}  // namespace bench
