// Start-up, the main loop and shutdown.
#pragma once

#include <cstdint>

#include "game/options.h"

namespace game {

// Runs the whole program as the command line asked; returns the exit code:
// 0 after a quit, 1 when start-up failed or the display was lost, 2 when a
// replay asked for cannot be read (--check: see checkReplayCommand).
int run(const Options& options = {});

// The steps of run(), each usable on its own by tests.
// Start-up up to the main loop; false when a check or the window failed.
bool startUp(const Options& options = {});
// One pass of the main loop.
void runPass();
// The audio steps of shutdown, then the window closes.
void shutDown();
// Start-up for playing with no window and no sound device: the records,
// a hidden screen, the fonts, sounds and sprites.
void startHidden();
// The start-up steps of media whose handles the game keeps: the fonts, and
// the soundtrack started at g.musicVolume.
void makeFonts();
void startSoundtrack();

// The cursor sample in which a fresh left click starts a game.
inline bool inStartArea(int32_t mouseX, int32_t mouseY) { return mouseX < 250 && mouseY > 200; }
// The start-click test of a Title pass: reads the left button into
// g.leftButton and starts the fade on a fresh press in the start area.
void testStartClick();
// The same with the button's value given.
void applyStartClick(int16_t leftButton);

}  // namespace game
