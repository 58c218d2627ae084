// The browser's sound, as the rest of its host reaches it.
#pragma once

namespace platform {

// Stops relaying the game's sound calls and closes the page's audio.
void closeSound();

}  // namespace platform
