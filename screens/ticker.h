// The instructions, credits and greeting shown one line at a time on the title screen.
#pragma once

#include <array>

namespace screens {

extern const std::array<const char*, 17> tickerLines;

// One ticker frame: a 50-frame pause, then the line for 100 frames.
void tickerFrame();

}  // namespace screens
