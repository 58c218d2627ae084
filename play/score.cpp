#include "play/score.h"

#include <string>

#include "model/records.h"
#include "platform/platform.h"
#include "screens/title.h"

namespace play {

namespace {

using game::g;

constexpr int32_t PointsPerSpeedStep = 2000;
constexpr int32_t BaseSpeed = 2;

}  // namespace

void setScrollSpeed() { g.records.scrollSpeed = g.records.score / PointsPerSpeedStep + BaseSpeed; }

void drawScoreLine() {
  platform::beginDrawing(platform::screenTarget());
  platform::setDrawingMode(platform::DrawTransparent);
  platform::setDrawingFont(g.bigFont);
  platform::setPenColor(255, 255, 255);
  platform::setTextPosition(10, 335);
  platform::drawText("Score: " + platform::decimalText(g.records.score));
  // Decided even when no block opened, so a game always ends.
  if (g.records.santasLeft == 0) {
    platform::setTextPosition(320, 335);
    platform::drawText("Game Over");
    g.records.gameState = game::GameOverFade;
  }
  platform::endDrawing();
}

void stepGameOverFade() {
  if (g.records.gameState != game::GameOverFade) return;
  platform::begin3D();
  g.records.fadeLevel += 1;
  screens::drawFadeOverlay(g.records.fadeLevel);
  platform::end3D();
}

void resetWhenFaded() {
  if (g.records.fadeLevel <= screens::FadeComplete) return;
  g.records = game::startGameRecords();
  // Straight to 60: musicVolume keeps what the start fade left, and the next
  // start click sets it before it is used.
  platform::playModule();
  platform::setModuleVolume(game::StartMusicVolume);
}

}  // namespace play
