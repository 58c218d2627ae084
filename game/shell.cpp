#include "game/shell.h"

#include <cstdio>
#include <optional>
#include <string>

#include "game/best_score.h"
#include "game/desktop.h"
#include "game/pass.h"
#include "game/watch.h"
#include "media/catalogue.h"
#include "model/records.h"
#include "platform/platform.h"

namespace game {

using namespace platform;

namespace {

constexpr int32_t FrameCap = 60;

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
  g.gameWindow = openGameWindow(0, x, y, ScreenWidth, ScreenHeight, WindowCaption | WindowSysMenu,
                                windowCaption(g.bestScore).c_str());
  return g.gameWindow != 0;
}

void makeMedia() {
  makeFonts();
  media::makeSounds();
  media::makeSprites();
  startSoundtrack();
}

// The frame of a pass: on the cursor sampled for it and the button, read
// when the frame tests it, or on a watched replay's input.
void playFrame() {
  const PassInput input =
      watching() ? watchedInput()
                 : PassInput{g.mouseX, g.mouseY,
                             frameReadsButton() ? GetAsyncKeyState(VkLButton) : int16_t(0)};
  afterFrame(input, runFrame(input));
}

}  // namespace

void makeFonts() {
  const media::Fonts fonts = media::makeFonts();
  g.bigFont = fonts.big;
  g.smallFont = fonts.small;
}

void startSoundtrack() {
  const media::Soundtrack soundtrack = media::startSoundtrack(g.musicVolume);
  g.soundtrackBuffer = soundtrack.buffer;
  g.soundtrackLength = soundtrack.length;
}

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
  openGameScreen(g.gameWindow, 0, 0, ScreenWidth, ScreenHeight);
  setFrameCap(FrameCap);
  makeMedia();
  return true;
}

void runPass() {
  presentFrame();
  pollKeyboard();
  desktop::takeKeys();
  g.mouseX = withinReach(cursorX());
  g.mouseY = withinReach(cursorY());
  if (screenActive() != 0) {
    if (!desktop::paused())
      playFrame();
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

void startHidden() {
  startPlatform();
  setFirstStartupValues();
  setRemainingStartupValues();
  openHiddenScreen();
  makeFonts();
  media::makeSounds();
  media::makeSprites();
}

int run(const Options& options) {
  if (!options.check.empty()) return checkReplayCommand(options.check);
  // A replay that cannot be watched is said before any window opens.
  std::string problem;
  std::optional<replay::Replay> watched = replayAsked(options, problem);
  if (!problem.empty()) {
    std::fprintf(stderr, "yuletrain: %s\n", problem.c_str());
    return 2;
  }
  resetReplays();
  const bool started = startUp(options);
  if (started && watched) watchReplay(std::move(*watched));
  if (started) {
    while (g.quitRequested == 0) runPass();
    shutDown();
  }
  // A start that failed, a display lost under the game, or a save dropped at
  // the end is not a success, however the end was asked for.
  const bool ended = started && displayLost() == 0;
  return stopPlatform() != 0 && ended ? 0 : 1;
}

}  // namespace game
