// The line of five Santas: drawing, walking, jumping, losing and collecting.
#pragma once

#include <cstdint>

namespace play {

void drawSantas();
// Every sixth frame the whole line takes a step, timed by Santa 0 alone.
void walkingStep();
// Gravity, the jump, the three collisions and the new height, Santa by Santa.
void santaSteps(int32_t cursorX, int32_t cursorY);

// y plus the float speed, to the nearest whole pixel with halves to even.
int32_t nextHeight(int32_t y, float verticalSpeed);

}  // namespace play
