// What a player of today's desktops asks of the game beside the game itself:
// the window's scale, fullscreen, pause and mute, kept between runs. None of
// it touches the game's records; a paused game goes on exactly where it was.
#pragma once

#include "game/options.h"

namespace game::desktop {

// Reads the kept settings, puts the command line over them (keeping what it
// changed), mutes the mixer if asked, and sets the window's scale and
// fullscreen for openGameWindow. Returns the window's scale.
int32_t prepare(const Options& options);
// The player's keys of one pass: fullscreen, pause and mute. Call once per
// pass, right after the keyboard snapshot.
void takeKeys();
// True while the game is paused: no frame procedure runs.
bool paused();
// Pauses (holding the audio, with a "Paused" line over the frozen frame) or
// goes on from exactly where the game stood.
void togglePause();
// Forgets the pause and the settings read; for tests and a fresh start.
void reset();

}  // namespace game::desktop
