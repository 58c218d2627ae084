// Start-up, the main loop and shutdown.
#pragma once

namespace game {

// Runs the whole program; always returns 0.
int run();

}  // namespace game
