/*
 * Runs one frame of the game from a pass's input and reports how the game state changed. The state
 * is read before dispatch, so a frame that changes it still runs the old state's procedures.
 * eventBetween then compares the state before and after the frame to name the transition.
 */
#include "game/pass.h"

#include <algorithm>

#include "game/shell.h"
#include "model/records.h"
#include "platform/platform.h"
#include "play/gameplay.h"
#include "screens/ticker.h"
#include "screens/title.h"

namespace game {

namespace {

FrameEvent eventBetween(GameState before, GameState after) {
  if (before == StartFade && after == Playing) return FrameEvent::GameBegins;
  if (before == Playing && after == GameOverFade) return FrameEvent::GameOver;
  if (before == GameOverFade && after == Title) return FrameEvent::BackToTitle;
  return FrameEvent::None;
}

}  // namespace

int32_t withinReach(int32_t cursor) { return std::clamp(cursor, -CursorReach, CursorReach); }

bool frameReadsButton() { return g.records.gameState == Title; }

FrameEvent runFrame(const PassInput& input) {
  g.mouseX = input.mouseX;
  g.mouseY = input.mouseY;
  const GameState state = g.records.gameState;
  switch (state) {
    case Title:
      screens::titleFrame();
      screens::tickerFrame();
      applyStartClick(input.leftButton);
      break;
    case StartFade:
      screens::titleFrame();
      break;
    case Playing:
    case GameOverFade:
      play::gameplayFrame(g.mouseX, g.mouseY);
      break;
  }
  const FrameEvent event = eventBetween(state, g.records.gameState);
  // The seed is drawn in the frame that ends the start fade, before the game's first frame runs.
  if (event == FrameEvent::GameBegins) g.gameSeed = platform::newGameSeed();
  return event;
}

}  // namespace game
