// The ways a run ends from outside the game: a signal, or a display that
// went away. Both reach the game as a close request, so that it shuts down
// in its own order.
#pragma once

#include <functional>

namespace platform::host {

// SIGTERM, SIGINT and SIGHUP become a close request. Should the process not
// have ended 1.5 s after one (a frozen X server holds the game inside
// Xlib), it ends there, with code 0; while a save is running it is given up
// to its bound first, and one that outlives it ends the run with code 1. catchEndSignals puts the
// handlers in; releaseEndSignals puts the system's back and forgets any signal.
void catchEndSignals();
void releaseEndSignals();
// True once such a signal came.
bool endSignalled();
// Runs `show` (a message box) in a child process with a group of its own,
// and waits for it: an end signal ends that group, box and all, so that a
// failed start still ends with its own code and leaves nothing behind. True
// when `show` said it was shown and no signal ended it.
bool runAlone(const std::function<bool()>& show);
// Lets the saves handed on finish, within their bound, before the run ends:
// false, said on standard error, when one did not.
bool finishSavesBeforeTheEnd();

// Marks the display (or the window on it) as lost and says why, once, on
// standard error.
void noteDisplayLost(const char* why);
bool displayLostNoted();
void forgetDisplayLost();

}  // namespace platform::host
