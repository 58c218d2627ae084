// The ways a run ends from outside the game: a signal, or a display that
// went away. Both reach the game as a close request, so that it shuts down
// in its own order.
#pragma once

namespace platform::host {

// SIGTERM, SIGINT and SIGHUP become a close request. Should the process not
// have ended 1.5 s after one (a frozen X server holds the game inside
// Xlib), it ends there, with code 0. catchEndSignals puts the handlers in;
// releaseEndSignals puts the system's back and forgets any signal.
void catchEndSignals();
void releaseEndSignals();
// True once such a signal came.
bool endSignalled();

// Marks the display (or the window on it) as lost and says why, once, on
// standard error.
void noteDisplayLost(const char* why);
bool displayLostNoted();
void forgetDisplayLost();

}  // namespace platform::host
