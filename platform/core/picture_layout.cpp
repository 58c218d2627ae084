/*
 * Computes the whole-number scale and centred corner of the 640 x 400 picture, the largest window
 * scale the work area has room for, and the mapping from client coordinates back to scale-1 game
 * coordinates. Floor division keeps positions left of or above the picture stepping evenly.
 */
#include "platform/core/picture_layout.h"

#include <algorithm>

namespace platform::host {

namespace {

// Division rounded toward minus infinity; b > 0.
int32_t floorDivide(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

PictureLayout pictureLayout(int32_t clientWidth, int32_t clientHeight, int32_t largestScale) {
  int32_t scale =
      std::min({largestScale, clientWidth / PictureWidth, clientHeight / PictureHeight});
  // A client area smaller than the picture still gets scale 1, and its corner goes negative: width
  // 600 gives floorDivide(-40, 2) = -20.
  scale = std::max(scale, 1);
  return {scale,
          {floorDivide(clientWidth - PictureWidth * scale, 2),
           floorDivide(clientHeight - PictureHeight * scale, 2)}};
}

int32_t fittingScale(int32_t workWidth, int32_t workHeight, Point frame, int32_t maxScale) {
  for (int32_t scale = maxScale; scale > 1; --scale) {
    // Within 90 %, in whole pixels: 10 x size <= 9 x work.
    const int64_t width = int64_t(PictureWidth) * scale + frame.x;
    const int64_t height = int64_t(PictureHeight) * scale + frame.y;
    if (10 * width <= 9 * int64_t(workWidth) && 10 * height <= 9 * int64_t(workHeight))
      return scale;
  }
  return 1;
}

Point gameCursor(Point inClient, const PictureLayout& picture, Point frame) {
  return {floorDivide(inClient.x - picture.corner.x, picture.scale) + frame.x,
          floorDivide(inClient.y - picture.corner.y, picture.scale) + frame.y};
}

}  // namespace platform::host
