// What SDL leaves out on X11: the pointer and the keyboard as the server has
// them now, the events the window asks for, and the ends of the connection.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/core/keyboard.h"

namespace platform::host {

// The cursor's desktop position and the SDL button mask, read straight from
// the X server. False when the window is not an X11 one.
bool queryServerPointer(SDL_Window* window, int* x, int* y, Uint32* buttons);

// The desktop's own whole scale factor: GDK_SCALE where it is set, else
// Xft.dpi over 96 from the server's resources; 1 where neither says.
int32_t desktopScaleFactor();

// Asks the window manager for a title bar with a close box and a menu, and
// for no minimise or maximise box. Call before the window is shown.
void keepOnlyCloseBox(SDL_Window* window);

// Leaves the server sending the window only the events something here
// reads: button presses, exposure, structure and property changes. Keys,
// focus, motion and crossings are read as state, so a flood of them costs
// the game nothing. Call before the window is shown.
void selectUsedEvents(SDL_Window* window);

// Bits a pixel of the window's visual; 0 when the window is not an X11 one.
int windowDepth(SDL_Window* window);

// Asks the server whether the window is still there: one that another
// client destroyed marks the display lost, through the handler below.
void checkWindowThere(SDL_Window* window);

enum class ServerKeys {
  NotServer,  // not an X11 window: ask SDL
  Unfocused,  // another window has the keyboard
  Taken,      // `keys` holds the keyboard now
};
// The state of every key as the server has it, taken only while the window
// holds the keyboard focus.
ServerKeys queryServerKeys(SDL_Window* window, KeySnapshot& keys);

// The keys as events, read on a connection of the host's own: SDL would
// take every event its connection holds at each pump, however many a flood
// brings. Here a frame reads a bounded number and drops a flood beyond it.
// A server that cannot tell a held key from one pressed again and again
// (no detectable auto-repeat) is not watched: the snapshots alone remain.
void watchServerKeys(SDL_Window* window);
// Tells the keyboard of the presses and releases that came since the last
// call, in their order.
void tellServerKeys(Keyboard& keyboard);
// Closes that connection; once the display is lost, only forgets it.
void stopWatchingServerKeys();

// Catches the X errors and the loss of the connection, which Xlib would
// otherwise answer by exit() in the middle of a frame. An error marks the
// display lost (the game is then asked to close); a lost connection ends
// the process at once, with code 1. Call once the video subsystem is up.
void watchDisplay();
// Waits for the server to answer every request sent so far, so that the
// errors they bring (a window already gone) meet the handler above and not
// Xlib's own, which SDL puts back as it closes the display.
void settleDisplay();

}  // namespace platform::host
