#include "play/santas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "media/catalogue.h"
#include "model/records.h"
#include "platform/platform.h"
#include "play/scenery.h"

namespace play {

namespace {

using game::g;
using game::Santa;

constexpr int32_t StepEvery = 5;  // the countdown runs 5..0: a step in every sixth frame
constexpr int32_t LastWalkPicture = 2;
constexpr float Gravity = 0.5f;
constexpr float JumpSpeed = -16.0f;
constexpr int32_t PresentPoints = 500;
// The cursor box hangs from the cursor's hot spot, and the cursor is measured
// from the window's outer corner, not the screen's: the game has always
// played with that offset.
constexpr int32_t CursorBoxLeft = 5;
constexpr int32_t CursorBoxUp = 30;

// The box's corner, from any cursor: one at the far end of 32 bits leaves
// its box as far off the screen, not wrapped round onto it.
int32_t boxCorner(int32_t cursor, int32_t hangsBy) {
  return int32_t(std::max<int64_t>(int64_t(cursor) - hangsBy, INT32_MIN));
}

bool lost(const Santa& santa) { return santa.frame == game::LostFrame; }

bool touches(const Santa& santa, int32_t rowNumber) {
  const game::SceneSlot& slot = g.records.sceneTable[rowNumber];
  return platform::spritesOverlap(santa.frame, santa.x, santa.y, slot.sprite, slot.x, slot.y) == 1;
}

void loseSanta(Santa& santa) {
  platform::playSound(media::SoundLost);
  santa.frame = game::LostFrame;
  g.records.santasLeft -= 1;
}

void fallOrLand(Santa& santa) {
  if (santa.y < game::GroundY) {
    santa.verticalSpeed += Gravity;
    return;
  }
  santa.y = game::GroundY;
  santa.verticalSpeed = 0.0f;
  santa.airborne = 0;
}

void jumpWhenTouched(Santa& santa, int32_t cursorX, int32_t cursorY) {
  if (santa.airborne != 0 || lost(santa)) return;
  if (platform::spritesOverlap(santa.frame, santa.x, santa.y, media::SpriteCursorBox,
                               boxCorner(cursorX, CursorBoxLeft),
                               boxCorner(cursorY, CursorBoxUp)) != 1)
    return;
  santa.airborne = 1;
  platform::playSound(media::SoundJump);
  santa.verticalSpeed += JumpSpeed;
}

// A Santa in the air is safe from the ground, however low it flies, even in
// the frame it took off.
void meetGroundObstacle(Santa& santa) {
  if (santa.airborne != 0 || lost(santa)) return;
  if (touches(santa, g.records.groundObstacle)) loseSanta(santa);
}

// The insect flies on after a hit and may take the next Santa too.
void meetInsect(Santa& santa) {
  if (!lost(santa) && touches(santa, game::RowInsect)) loseSanta(santa);
}

void collectPresent(Santa& santa) {
  if (lost(santa) || !touches(santa, game::RowPresent)) return;
  g.records.score += PresentPoints;
  platform::playSound(media::SoundPresent);
  placePresent();
}

}  // namespace

int32_t nextHeight(int32_t y, float verticalSpeed) {
  // Exact in double; nearbyint rounds halves to even under the default mode,
  // which is what brings a jump back to exactly 260.
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(y) + verticalSpeed));
}

void drawSantas() {
  for (const Santa& santa : g.records.santaLine)
    if (!lost(santa)) platform::blitKeyed(santa.frame, santa.x, santa.y);
}

void walkingStep() {
  // Santa 0 keeps the time even once it is lost.
  Santa& timer = g.records.santaLine[0];
  if (timer.stepCountdown != 0) {
    timer.stepCountdown -= 1;
    return;
  }
  timer.stepCountdown = StepEvery;
  for (Santa& santa : g.records.santaLine) {
    if (lost(santa)) continue;
    if (santa.frame == LastWalkPicture) {
      santa.frame = 0;
      g.records.score += 1;
    } else {
      santa.frame += 1;
    }
  }
}

void santaSteps(int32_t cursorX, int32_t cursorY) {
  for (Santa& santa : g.records.santaLine) {
    fallOrLand(santa);
    jumpWhenTouched(santa, cursorX, cursorY);
    meetGroundObstacle(santa);
    meetInsect(santa);
    collectPresent(santa);
    santa.y = nextHeight(santa.y, santa.verticalSpeed);
  }
}

}  // namespace play
