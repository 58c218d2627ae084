#include "game/desktop.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/settings.h"
#include "model/records.h"
#include "platform/platform.h"
#include "screens/title.h"

namespace game::desktop {

using namespace platform;

namespace {

constexpr const char* PausedText = "Paused";
// The frozen frame is dimmed this far under the line.
constexpr int32_t PausedDimming = 140;

struct Desk {
  Settings settings;
  std::string keptText;  // the file as read, whose other lines a save keeps
  bool unread = false;   // the file could not be read: it is never replaced
  bool paused = false;
  bool saveFailed = false;  // said once; later saves stay quiet
};

Desk desk;

void say(const std::string& line) { std::fprintf(stderr, "yuletrain: %s\n", line.c_str()); }

void save() {
  if (settingsPlace().empty() || desk.unread) return;  // said once at start-up
  std::string problem;
  const std::string text = formatSettings(desk.settings, desk.keptText);
  if (writeSettings(text, problem) != 0) {
    desk.keptText = text;
    return;
  }
  if (desk.saveFailed) return;
  say(problem + "; settings will not be kept");
  desk.saveFailed = true;
}

// The kept settings, or the defaults with one line saying why.
Settings load() {
  std::string text, problem;
  const int32_t read = readSettings(text, problem);
  if (read == SettingsRead) {
    if (const auto settings = parseSettings(text)) {
      desk.keptText = text;
      return *settings;
    }
    say(settingsPlace() + " is damaged; starting with the default settings");
    return {};
  }
  if (read == SettingsUnreadable) {
    desk.unread = true;
    say(problem + "; starting with the default settings, which will not be kept");
    return {};
  }
  say(problem + "; starting with the default settings");
  // A first run leaves a file to be found (and to be edited) next time.
  if (read == SettingsMissing) {
    desk.settings = {};
    save();
  }
  return {};
}

void drawPausedLine() {
  if (screenActive() == 0) return;
  if (begin3D() != 0) {
    screens::drawFadeOverlay(PausedDimming);
    end3D();
  }
  if (beginDrawing(screenTarget()) == 0) return;
  setDrawingMode(DrawTransparent);
  setDrawingFont(g.bigFont);
  setPenColor(255, 255, 255);
  const int32_t width = textWidth(PausedText);
  setTextPosition((ScreenWidth - width) / 2, ScreenHeight / 2 - 30);
  drawText(PausedText);
  endDrawing();
}

void toggleFullscreen() {
  desk.settings.fullscreen = !desk.settings.fullscreen;
  setFullscreen(desk.settings.fullscreen ? 1 : 0);
  save();
}

void toggleMute() {
  desk.settings.mute = !desk.settings.mute;
  muteAudio(desk.settings.mute ? 1 : 0);
  save();
}

}  // namespace

int32_t prepare(const Options& options) {
  const Settings kept = load();
  desk.settings = withOptions(kept, options);
  if (desk.settings != kept) save();
  muteAudio(desk.settings.mute ? 1 : 0);
  int32_t scale = desk.settings.scale;
  // No scale is let past what fits this screen: one kept from a larger
  // screen is lowered quietly, one asked for now with a line saying so.
  const int32_t fitting = fittingScale();
  if (scale != FitScale && scale > fitting && options.scale)
    say("scale " + std::to_string(scale) + " does not fit this screen; using " +
        std::to_string(fitting));
  scale = scale == FitScale ? fitting : std::min(scale, fitting);
  setWindowScale(scale);
  setFullscreen(desk.settings.fullscreen ? 1 : 0);
  return scale;
}

void takeKeys() {
  // Every key is asked every pass, so that each sees every press.
  const bool enter = (keyPressed(KeyReturn) | keyPressed(KeyPadEnter)) != 0;
  const bool f11 = keyPressed(KeyF11) != 0;
  const bool pause = (keyPressed(KeyP) | keyPressed(KeyPause)) != 0;
  const bool mute = keyPressed(KeyM) != 0;
  const bool alt = keyHeld(KeyLeftAlt) != 0 || keyHeld(KeyRightAlt) != 0;
  if (f11 || (enter && alt)) toggleFullscreen();
  if (pause) togglePause();
  if (mute) toggleMute();
}

bool paused() { return desk.paused; }

// The line is drawn over the frozen frame, which is kept aside and put back
// on resuming: the game's frames go on as if it had never stopped.
void togglePause() {
  desk.paused = !desk.paused;
  holdAudio(desk.paused ? 1 : 0);
  if (desk.paused) {
    keepFrame();
    drawPausedLine();
  } else {
    restoreFrame();
  }
}

void reset() { desk = Desk{}; }

}  // namespace game::desktop
