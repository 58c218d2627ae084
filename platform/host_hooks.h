// What the host offers beyond the game's contract, for the benchmarks: the
// game itself never calls these.
#pragma once

#include <cstdint>

namespace platform {

// Called at the end of every presentFrame with the performance counter at
// which its wait ended (SDL's counter: SDL_GetPerformanceFrequency ticks/s).
using PresentObserver = void (*)(uint64_t counter);
void setPresentObserver(PresentObserver observer);
// Ticks per second of that counter.
uint64_t counterFrequency();

// The upload and copy of presentFrame, without its wait for the frame cap.
void showFrameOnly();

}  // namespace platform
