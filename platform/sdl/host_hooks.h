// What the host offers beyond the game's contract, for the benchmarks and
// tests: the game itself never calls these.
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

// One pixel of the window's own pixels as SDL holds them (0x00RRGGBB when
// the window has 32 bits a pixel); 0 outside them or with no window.
uint32_t windowPixel(int32_t x, int32_t y);

}  // namespace platform
