// Time in the board's rules: the game's frames against the clock.
#pragma once

#include <cstdint>

namespace board {

// The frame cap: a frame lasts a little more than 1/61 s, never less.
inline constexpr double FramesPerSecond = 61.0;
// The longest game the board plays: two hours.
inline constexpr uint32_t MaxFrames = uint32_t(FramesPerSecond) * 60 * 60 * 2;
// Reading and decoding any replay the board takes.
inline constexpr double DecodeSeconds = 5.0;

inline double gameSeconds(uint32_t frames) { return frames / FramesPerSecond; }

// Processor time a check may take: the game is checked at more than 100
// times its speed, so a twentieth of its time is room enough on a loaded
// machine.
inline double checkSeconds(uint32_t frames) { return DecodeSeconds + gameSeconds(frames) / 20.0; }

}  // namespace board
