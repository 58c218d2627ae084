// What the Windows host's files share beyond the game's contract.
#pragma once

#include <cstdint>

namespace platform {

// Opens the audio device (WASAPI, else waveOut), whose thread pulls the
// shared mixer: true when one plays. Closing stops the thread first.
bool openAudioDevice();
void closeAudioDevice();

// At the run's end: a best of the run that could not be written yet (its
// lock was held past patience) is handed on once more.
void saveWhatWaits();
// Waits (a bounded time) for the settings and best score handed on to be
// written: the run's end. False, said on standard error, when one was not.
bool finishSaves();

// A close request from outside the window's messages (the console's Ctrl+C,
// the session's end); any thread may make it.
void requestClose();

namespace host {

// Ctrl+C, Ctrl+Break and the console's close become a close request; the
// console's close and the session's end wait a little for the game to end in
// order, as Windows ends the process when the handler returns.
void catchConsoleEnd();
void releaseConsoleEnd();

}  // namespace host
}  // namespace platform
