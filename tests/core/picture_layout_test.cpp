// The picture's place and scale in a window, the cursor as a scale-1 window
// gives it, and the scale the desktop has room for.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/core/picture_layout.h"
#include "platform/probe/probe.h"

namespace {

using platform::host::PictureLayout;
using platform::host::Point;
using platform::probe::cursorFromOuterCorner;

TEST(PicturePlace, TakesTheLargestWholeScaleThatFitsCentred) {
  struct Case {
    int32_t width, height, largest;
    PictureLayout expected;
  };
  const Case cases[] = {
      {640, 400, 1, {1, {0, 0}}},
      {1280, 800, 2, {2, {0, 0}}},
      {2560, 1600, 4, {4, {0, 0}}},
      {1280, 800, 1, {1, {320, 200}}},           // a window asked to stay at 1
      {3840, 2160, INT32_MAX, {5, {320, 80}}},   // fullscreen on 4K: 3200 x 2000
      {1920, 1080, INT32_MAX, {2, {320, 140}}},  // 1280 x 800
      {1366, 768, INT32_MAX, {1, {363, 184}}},   // halves rounded down
      {1279, 799, INT32_MAX, {1, {319, 199}}},
      {600, 300, INT32_MAX, {1, {-20, -50}}},  // a display smaller than the picture
  };
  for (const Case& c : cases) {
    const PictureLayout p = platform::host::pictureLayout(c.width, c.height, c.largest);
    EXPECT_EQ(p.scale, c.expected.scale) << c.width << "x" << c.height;
    EXPECT_EQ(p.corner.x, c.expected.corner.x) << c.width << "x" << c.height;
    EXPECT_EQ(p.corner.y, c.expected.corner.y) << c.width << "x" << c.height;
  }
}

TEST(ScaledCursor, EveryScaleGivesWhatTheScaleOneWindowGives) {
  const Point frame{1, 23};  // the frame's left width and top height
  struct Case {
    const char* what;
    Point inClient;
    PictureLayout picture;
    Point expected;
  };
  const Case cases[] = {
      {"scale 1: as today", {249, 201}, {1, {0, 0}}, {250, 224}},
      {"scale 1: client origin", {0, 0}, {1, {0, 0}}, {1, 23}},
      {"scale 2: both halves of a pixel", {498, 402}, {2, {0, 0}}, {250, 224}},
      {"scale 2", {499, 403}, {2, {0, 0}}, {250, 224}},
      {"scale 3", {749, 605}, {3, {0, 0}}, {250, 224}},
      {"scale 4: last pixel", {2559, 1599}, {4, {0, 0}}, {640, 422}},
      {"scale 4: just past the picture", {2560, 1600}, {4, {0, 0}}, {641, 423}},
      {"scale 2: left of and above the window", {-1, -1}, {2, {0, 0}}, {0, 22}},
      {"scale 2: far outside", {-7, -400}, {2, {0, 0}}, {-3, -177}},
      {"scale 3: outside, rounded toward minus infinity", {-3, -4}, {3, {0, 0}}, {0, 21}},
      {"fullscreen 5 on 4K: the picture's corner", {320, 80}, {5, {320, 80}}, {1, 23}},
      {"fullscreen 5: in the left border", {319, 80}, {5, {320, 80}}, {0, 23}},
      {"fullscreen 5: far in the border", {0, 0}, {5, {320, 80}}, {-63, 7}},
      {"fullscreen 2 on 1080p: the start area's corner",
       {320 + 498, 140 + 356},
       {2, {320, 140}},
       {250, 201}},
      {"fullscreen 2: bottom-right corner", {1919, 1079}, {2, {320, 140}}, {800, 492}},
  };
  for (const Case& c : cases) {
    const Point p = platform::host::gameCursor(c.inClient, c.picture, frame);
    EXPECT_EQ(p.x, c.expected.x) << c.what;
    EXPECT_EQ(p.y, c.expected.y) << c.what;
  }
}

TEST(ScaledCursor, ScaleOneIsTheOuterCornerRuleOfOld) {
  // The old rule: desktop position minus the outer corner.
  const Point client{400, 300};
  for (const Point global : {Point{400, 300}, Point{0, 0}, Point{1000, 700}, Point{399, 299}}) {
    const Point old = cursorFromOuterCorner(global, client, 4, 21);
    const Point now = platform::host::gameCursor({global.x - client.x, global.y - client.y},
                                                 {1, {0, 0}}, {4, 21});
    EXPECT_EQ(now.x, old.x);
    EXPECT_EQ(now.y, old.y);
  }
}

TEST(FittingScale, TheLargestWindowWithinNinetyPercentOfTheWorkArea) {
  using platform::host::fittingScale;
  const Point frame{8, 40};
  struct Case {
    int32_t width, height;
    Point frame;
    int32_t expected;
  };
  const Case cases[] = {
      {3840, 2160, frame, 4},  // 2560 x 1640 of 3456 x 1944; 5 needs 2040
      {3840, 2160, {16, 80}, 4}, {2560, 1440, frame, 3},  // 1928 x 1240 of 2304 x 1296
      {1920, 1080, frame, 2},    {1366, 768, frame, 1},   // 1288 wide does not fit 1229
      {1280, 1024, frame, 1},    {1024, 768, frame, 1},
      {800, 600, frame, 1},  // nothing fits: still 1
      {0, 0, frame, 1},          {7680, 4320, frame, 8},
      {15360, 8640, frame, 8},  // never above 8
      {1423, 900, {0, 0}, 2},   // 1280 is within 90 % of 1423, not of 1422
      {1422, 900, {0, 0}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fittingScale(c.width, c.height, c.frame, 8), c.expected)
        << c.width << "x" << c.height;
}

TEST(Cursor, MeasuredFromTheOuterCornerAndNeverClamped) {
  // Client area at (193, 204) under a frame 1 wide with a 20-pixel title bar:
  // the outer corner is (192, 184).
  struct Case {
    Point global;
    Point expected;
  };
  const Case cases[] = {
      {{192, 184}, {0, 0}},                  // the outer corner itself
      {{193, 204}, {1, 20}},                 // the screen's pixel (0, 0)
      {{193 + 249, 204 + 201}, {250, 221}},  // screen (249, 201): outside the start area
      {{100, 100}, {-92, -84}},              // left of and above the window
      {{900, 700}, {708, 516}},              // beyond its right and lower edges
  };
  for (const Case& c : cases) {
    const Point p = cursorFromOuterCorner(c.global, {193, 204}, 1, 20);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
  }
  // Without a frame the corner is the client's.
  const Point bare = cursorFromOuterCorner({300, 300}, {192, 184}, 0, 0);
  EXPECT_EQ(bare.x, 108);
  EXPECT_EQ(bare.y, 116);
}

}  // namespace
