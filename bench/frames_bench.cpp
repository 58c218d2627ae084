// The costliest frames the game draws, each on the headless software screen.
#include <benchmark/benchmark.h>

#include "game/records.h"
#include "media/catalogue.h"
#include "platform/platform.h"
#include "platform/core/screen.h"
#include "play/gameplay.h"
#include "screens/ticker.h"
#include "screens/title.h"

namespace {

using game::g;

void startGame() {
  platform::resetSprites();
  platform::setScreenActive(true);
  g = game::Globals{};
  game::setFirstStartupValues();
  game::setRemainingStartupValues();
  media::makeFonts();
  media::makeSprites();
  platform::seedRandom(1);
}

// The Santa at its largest (764 pixels across), the start-fade overlay over
// it, and the longest ticker line on top.
void BM_HeaviestTitleFrame(benchmark::State& state) {
  startGame();
  for (auto _ : state) {
    g.logoMotion = {253, 761, 1, 30, 1};  // drawn as 254 and 764
    g.records.gameState = game::StartFade;
    g.records.fadeLevel = 100;
    g.musicVolume = 40;
    g.tickerLine = 14;
    g.tickerFrames = 100;
    screens::titleFrame();
    screens::tickerFrame();
    benchmark::DoNotOptimize(platform::framePixels()[0]);
  }
  platform::resetSprites();
}
BENCHMARK(BM_HeaviestTitleFrame)->Unit(benchmark::kMicrosecond);

// All five Santas, the sign post, the insect and the present on screen, the
// score line, and the game-over overlay blended over it all.
void BM_HeaviestGameplayFrame(benchmark::State& state) {
  startGame();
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
  for (auto _ : state) {
    g.records = busy;
    play::gameplayFrame(0, 0);
    benchmark::DoNotOptimize(platform::framePixels()[0]);
  }
  platform::resetSprites();
}
BENCHMARK(BM_HeaviestGameplayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
