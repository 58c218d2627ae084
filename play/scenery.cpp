#include "play/scenery.h"

#include <cstdlib>

#include "media/catalogue.h"
#include "model/records.h"
#include "platform/platform.h"

namespace play {

namespace {

using game::g;

constexpr int32_t MountainsWrapBelow = -645;
constexpr int32_t MountainsWrapTo = 630;
constexpr int32_t SnowWrapBelow = -715;
constexpr int32_t SnowWrapTo = 700;
constexpr int32_t InsectGoneBelow = -40;
constexpr int32_t PresentGoneBelow = -50;
constexpr int32_t GroundObstacleGoneBelow = -30;  // the same for all three widths
constexpr int32_t TooClose = 100;
constexpr int32_t Push = 220;

game::SceneSlot& row(int32_t number) { return g.records.sceneTable[number]; }

void drawKeyed(const game::SceneSlot& slot) { platform::blitKeyed(slot.sprite, slot.x, slot.y); }

// Each strip wraps on its own, so the gap between the two pieces drifts from
// wrap to wrap.
void drawAndMoveStrip(int32_t number, int32_t step, int32_t wrapBelow, int32_t wrapTo) {
  game::SceneSlot& strip = row(number);
  drawKeyed(strip);
  strip.x -= step;
  if (strip.x < wrapBelow) strip.x = wrapTo;
}

}  // namespace

int32_t keptApart(int32_t placedX, int32_t otherX) {
  // Pushed once and never tested again: a push may land near something else.
  return std::abs(placedX - otherX) < TooClose ? placedX + Push : placedX;
}

void drawSky() { platform::blit(media::SpriteNightSky, 0, 0); }

void drawAndMoveMountains() {
  // Half the ground's speed, rounded down, for depth.
  const int32_t step = g.records.scrollSpeed / 2;
  drawAndMoveStrip(game::RowMountainsFirst, step, MountainsWrapBelow, MountainsWrapTo);
  drawAndMoveStrip(game::RowMountainsSecond, step, MountainsWrapBelow, MountainsWrapTo);
}

void drawAndMoveSnow() {
  const int32_t step = g.records.scrollSpeed;
  drawAndMoveStrip(game::RowSnowFirst, step, SnowWrapBelow, SnowWrapTo);
  drawAndMoveStrip(game::RowSnowSecond, step, SnowWrapBelow, SnowWrapTo);
}

void drawGroundObstacle() { drawKeyed(row(g.records.groundObstacle)); }

// The insect trembles only on screen: its row keeps its y, and the
// collision tests use that.
void drawInsect() {
  const game::SceneSlot& insect = row(game::RowInsect);
  platform::blitKeyed(insect.sprite, insect.x, insect.y + platform::randomBelow(3));
}

void drawPresent() { drawKeyed(row(game::RowPresent)); }

void moveOrPlaceInsect() {
  game::SceneSlot& insect = row(game::RowInsect);
  if (insect.x >= InsectGoneBelow) {
    insect.x -= g.records.scrollSpeed;
    return;
  }
  // Measured against the present where it stood before this frame's move.
  insect.x = keptApart(platform::randomBelow(500) + 1500, row(game::RowPresent).x);
  insect.y = platform::randomBelow(100) + 50;
}

void placePresent() {
  game::SceneSlot& present = row(game::RowPresent);
  present.x = platform::randomBelow(3000) + 2000;
  present.y = platform::randomBelow(100) + 50;
}

void moveOrPlacePresent() {
  game::SceneSlot& present = row(game::RowPresent);
  if (present.x >= PresentGoneBelow)
    present.x -= g.records.scrollSpeed;
  else
    placePresent();
}

void moveOrPlaceGroundObstacle() {
  game::SceneSlot& active = row(g.records.groundObstacle);
  if (active.x >= GroundObstacleGoneBelow) {
    active.x -= g.records.scrollSpeed;
    return;
  }
  // Any of the three, the one that just left included.
  g.records.groundObstacle = platform::randomBelow(2);
  game::SceneSlot& chosen = row(g.records.groundObstacle);
  chosen.x = keptApart(platform::randomBelow(500) + 700, row(game::RowInsect).x);
}

}  // namespace play
