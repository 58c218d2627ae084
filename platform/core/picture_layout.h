// Where the game's picture sits in a window of any size, where the cursor
// falls on it, and how large a window the desktop has room for.
#pragma once

#include <cstdint>

namespace platform::host {

// The game's picture, as the window shows it at scale 1.
inline constexpr int32_t PictureWidth = 640;
inline constexpr int32_t PictureHeight = 400;

// A place or a size in whole pixels.
struct Point {
  int32_t x;
  int32_t y;
};
// Where the 640 x 400 picture sits in the client area: each of its pixels
// is a scale x scale square, the first one's corner at `corner`.
struct PictureLayout {
  int32_t scale;
  Point corner;
};
// The picture in a client area of the given size: the largest whole scale
// up to `largestScale` that fits (at least 1), centred, halves rounded down.
PictureLayout pictureLayout(int32_t clientWidth, int32_t clientHeight, int32_t largestScale);

// The largest whole scale from 1 to maxScale at which a 640 x 400 picture,
// with `frame` (width and height of the window's frame) around it, fits
// within 90 % of the work area; 1 when none does.
int32_t fittingScale(int32_t workWidth, int32_t workHeight, Point frame, int32_t maxScale);

// The cursor as a scale-1 window would give it, whatever the scale: the
// pointer's client position over the picture divided by the scale (rounded
// toward minus infinity, also left of and above the picture), plus the
// frame's left width and top height as the window has them.
Point gameCursor(Point inClient, const PictureLayout& picture, Point frame);

}  // namespace platform::host
