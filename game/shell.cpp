#include "game/shell.h"

#include "game/best_score.h"
#include "game/desktop.h"
#include "model/records.h"
#include "media/catalogue.h"
#include "platform/platform.h"
#include "play/gameplay.h"
#include "screens/ticker.h"
#include "screens/title.h"

namespace game {

using namespace platform;

namespace {

constexpr int32_t FrameCap = 60;
constexpr int16_t FreshPress = -32767;  // down now, and pressed since the last query

bool platformReady() {
  if (initSprites() == 0 || initKeyboard() == 0 || initMouse() == 0 || initSprites3D() == 0) {
    showMessage("ERROR", "Cant init DirectX !", MessageIconError);
    return false;
  }
  if (initSound() == 0) {
    showMessage("ERROR", "SoundFailure", MessageIconError);
    return false;
  }
  return true;
}

// The window shows the screen `scale` times larger.
bool openWindow(int32_t scale) {
  // The outer corner, frame included, goes here, as the game always did.
  const int32_t x = (desktopWidth() - ScreenWidth * scale) >> 1;
  const int32_t y = (desktopHeight() - ScreenHeight * scale) >> 1;
  g.gameWindow = openGameWindow(0, x, y, ScreenWidth, ScreenHeight,
                                WindowCaption | WindowSysMenu, windowCaption(g.bestScore).c_str());
  return g.gameWindow != 0;
}

void makeMedia() {
  media::makeFonts();
  media::makeSounds();
  media::makeSprites();
  media::startSoundtrack();
}

// The state is read once: a change made by a frame shows from the next pass.
void runFrame(GameState state) {
  switch (state) {
    case Title:
      screens::titleFrame();
      screens::tickerFrame();
      testStartClick();
      break;
    case StartFade:
      screens::titleFrame();
      break;
    case Playing:
      play::gameplayFrame(g.mouseX, g.mouseY);
      // The frame that lost the last Santa ends the game with its score final.
      if (g.records.gameState == GameOverFade) recordFinalScore();
      break;
    case GameOverFade:
      play::gameplayFrame(g.mouseX, g.mouseY);
      break;
  }
}

}  // namespace

void testStartClick() { applyStartClick(GetAsyncKeyState(VkLButton)); }

void applyStartClick(int16_t leftButton) {
  g.leftButton = leftButton;
  if (g.leftButton == FreshPress && inStartArea(g.mouseX, g.mouseY)) {
    g.records.gameState = StartFade;
    g.musicVolume = StartMusicVolume;
  }
}

bool startUp(const Options& options) {
  startPlatform();
  setFirstStartupValues();
  if (!platformReady()) return false;
  setRemainingStartupValues();
  recallBestScore();
  desktop::reset();
  if (!openWindow(desktop::prepare(options))) return false;
  openGameScreen(g.gameWindow, 0, 0, ScreenWidth, ScreenHeight, 0, 0, 0);
  setFrameCap(FrameCap);
  makeMedia();
  return true;
}

void runPass() {
  presentFrame();
  pollKeyboard();
  desktop::takeKeys();
  g.mouseX = cursorX();
  g.mouseY = cursorY();
  if (screenActive() != 0) {
    if (!desktop::paused())
      runFrame(g.records.gameState);
    else
      GetAsyncKeyState(VkLButton);  // a click made while paused starts nothing later
  }
  if (pollWindowEvent() == WindowCloseEvent) g.quitRequested = 1;
  if (keyReleased(KeyEscape) == 1) g.quitRequested = 1;
  sleepMs(1);
}

void shutDown() {
  media::releaseAudio();
  closeWindow(0);
}

int run(const Options& options) {
  const bool started = startUp(options);
  if (started) {
    while (g.quitRequested == 0) runPass();
    shutDown();
  }
  // A start that failed, or a display lost under the game, is not a success.
  const int code = started && displayLost() == 0 ? 0 : 1;
  stopPlatform();
  return code;
}

}  // namespace game
