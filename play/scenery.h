// The landscape of a game: sky, mountains, snow, the one active ground
// obstacle, the trembling insect and the present.
#pragma once

#include <cstdint>

namespace play {

// Drawing, in the order the picture is layered.
void drawSky();
void drawAndMoveMountains();
void drawGroundObstacle();
void drawInsect();
void drawPresent();
void drawAndMoveSnow();

// Moving, or placing anew once off the left edge.
void moveOrPlaceInsect();
void moveOrPlacePresent();
void moveOrPlaceGroundObstacle();

// Also used when a Santa collects the present.
void placePresent();

// The distance rule of a fresh placement: pushed 220 further right when it
// lands closer than 100 to the other thing.
int32_t keptApart(int32_t placedX, int32_t otherX);

}  // namespace play
