/*
 * Tests the 3D pass of the sprite layer, reading the finished frame back pixel by pixel. A mode-4
 * (ModeScalableSource) source is drawn between beginDrawing and endDrawing, and newScalableSprite
 * wraps it in a scalable sprite that scaleSprite3D and rotateSprite3D shape into a quad.
 * blitBlended then draws that quad at an opacity, but only between begin3D and end3D. Expected
 * values are worked out in the tests themselves: a rounded per-channel blend, the texel under each
 * pixel centre, the corners of a turned quad, and a whole frame from the plain span path to
 * compare with the fast one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/core/sprites.h"
#include "tests/support/screen_fixture.h"

namespace {

using namespace platform;

// The screen and the pixel readers come from ScreenTest; this fixture adds static helpers that
// build sources and predict frame values.
class Render3DTest : public ScreenTest {
 protected:
  // A w x h mode-4 source whose four quadrants have different colours.
  static void makeQuadrantSource(SpriteId id, int32_t w, int32_t h) {
    // An ASSERT inside a void helper returns only from the helper, so the calling test goes on
    // after a failed setup, though gtest still records the failure.
    ASSERT_NE(newSprite(id, w, h, ModeScalableSource), 0);
    ASSERT_NE(beginDrawing(spriteTarget(id)), 0);
    fillBox(0, 0, w / 2, h / 2, rgb(255, 0, 0));                  // top-left: red
    // Using w - w / 2 for the right half keeps odd sizes whole: for w = 5 the left quadrants are 2
    // wide and the right ones 3, so the four boxes tile the source with no gap.
    fillBox(w / 2, 0, w - w / 2, h / 2, rgb(0, 255, 0));          // top-right: green
    fillBox(w / 2, h / 2, w - w / 2, h - h / 2, rgb(0, 0, 255));  // bottom-right: blue
    fillBox(0, h / 2, w / 2, h - h / 2, rgb(255, 255, 0));        // bottom-left: yellow
    endDrawing();
  }
  // Counts exact matches over the whole ScreenWidth x ScreenHeight frame, so a count equal to the
  // frame size proves every pixel took that value.
  static int32_t countPixels(uint32_t value) {
    int32_t n = 0;
    for (int32_t i = 0; i < ScreenWidth * ScreenHeight; ++i) n += framePixels()[i] == value;
    return n;
  }
  // Rounds each channel to nearest as (o * a + u * (255 - a) + 127) / 255 and leaves the top byte
  // zero. For red with over 250, under 20 and a 128: (32000 + 2540 + 127) / 255 = 135, the value
  // checked at the end of OpacityUsesItsLowEightBits.
  static uint32_t expectedBlend(uint32_t over, uint32_t under, uint32_t a) {
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
      const uint32_t o = over >> shift & 255, u = under >> shift & 255;
      out |= ((o * a + u * (255 - a) + 127) / 255) << shift;
    }
    return out;
  }
};

// Frame values in 0xRRGGBB form, the four quadrant colours makeQuadrantSource paints.
constexpr uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, Yellow = 0xFFFF00;

TEST_F(Render3DTest, PassOpensOnceAndDrawsOnlyWhileOpen) {
  makeQuadrantSource(15, 4, 4);
  // newScalableSprite returns 1 on success; the frame starts at 0, so any drawn pixel shows.
  ASSERT_EQ(newScalableSprite(16, 15), 1);
  blitBlended(16, 0, 0, 255);
  EXPECT_EQ(pixel(0, 0), 0u) << "no pass open";
  EXPECT_EQ(begin3D(), 1);
  EXPECT_EQ(begin3D(), 0) << "already open";
  blitBlended(16, 0, 0, 255);
  // The refused second begin3D left the first pass open.
  EXPECT_EQ(pixel(0, 0), Red) << "the pass stayed open";
  end3D();
  blitBlended(16, 10, 10, 255);
  EXPECT_EQ(pixel(10, 10), 0u);
  end3D();  // closing a closed pass does nothing
  // With the screen inactive, begin3D fails even though no pass is open.
  setScreenActive(false);
  EXPECT_EQ(begin3D(), 0) << "no back buffer";
}

// Only a ModeScalableSource source can be wrapped: a ModePlain source and an id never made (44)
// both give 0, and the id that failed has no corners and draws nothing even inside an open pass.
TEST_F(Render3DTest, ScalableNeedsAModeFourSource) {
  makeFilledSprite(1, 4, 4, ModePlain, 9, 9, 9);
  EXPECT_EQ(newScalableSprite(2, 1), 0);
  EXPECT_EQ(newScalableSprite(2, 44), 0) << "empty source";
  float x[4], y[4];
  EXPECT_FALSE(quadCorners(2, x, y)) << "nothing was made";
  ASSERT_EQ(begin3D(), 1);
  blitBlended(2, 0, 0, 255);
  EXPECT_EQ(countPixels(0), ScreenWidth * ScreenHeight);
}

// An unscaled 64 x 64 source covers 65 x 65 pixels: placed at (30, 40) it reaches (94, 104)
// inclusive and stops before column 95 and row 105.
TEST_F(Render3DTest, UnscaledShowsOneMorePixelEachWay) {
  makeFilledSprite(15, 64, 64, ModeScalableSource, 200, 100, 50);
  ASSERT_EQ(newScalableSprite(16, 15), 1);
  ASSERT_EQ(begin3D(), 1);
  blitBlended(16, 30, 40, 255);
  EXPECT_EQ(countPixels(xrgb(200, 100, 50)), 65 * 65);
  EXPECT_EQ(pixel(30, 40), xrgb(200, 100, 50));
  EXPECT_EQ(pixel(94, 104), xrgb(200, 100, 50));
  EXPECT_EQ(pixel(95, 104), 0u);
  EXPECT_EQ(pixel(94, 105), 0u);
  end3D();
}

// Because an unscaled 256 source covers 257 pixels, tiles at steps of 257 touch without
// overlapping; the count shows these six cover the frame.
TEST_F(Render3DTest, FadeTilesCoverTheScreenExactlyOnce) {
  // Any pixel blended twice, or missed, would differ from the single blend.
  makeFilledSprite(17, 256, 256, ModeScalableSource, 5, 5, 5);
  ASSERT_EQ(newScalableSprite(18, 17), 1);
  for (int32_t level : {128, 255}) {
    SCOPED_TRACE(level);
    clearFrame(100, 150, 200);
    ASSERT_EQ(begin3D(), 1);
    for (int32_t ty : {0, 257})
      for (int32_t tx : {0, 257, 514}) blitBlended(18, tx, ty, level);
    end3D();
    EXPECT_EQ(countPixels(expectedBlend(xrgb(5, 5, 5), xrgb(100, 150, 200), uint32_t(level))),
              ScreenWidth * ScreenHeight);
  }
}

// Only the low eight bits of the opacity count: 256 acts as 0 and leaves the background, 511 acts
// as 255, and -1 has all low bits set, so it draws fully opaque. Pixel (99, 104) lies just left of
// the 9 x 9 cover starting at (100, 100).
TEST_F(Render3DTest, OpacityUsesItsLowEightBits) {
  makeFilledSprite(17, 8, 8, ModeScalableSource, 250, 10, 130);
  ASSERT_EQ(newScalableSprite(18, 17), 1);
  struct Case {
    int32_t opacity;
    uint32_t expected;
  };
  const uint32_t under = xrgb(20, 200, 60), over = xrgb(250, 10, 130);
  const Case cases[] = {
      {255, over},
      {128, expectedBlend(over, under, 128)},
      {1, expectedBlend(over, under, 1)},
      {0, under},
      {256, under},
      {256 + 255, over},
      {-1, over},
  };
  for (const Case& c : cases) {
    clearFrame(20, 200, 60);
    ASSERT_EQ(begin3D(), 1);
    blitBlended(18, 100, 100, c.opacity);
    end3D();
    EXPECT_EQ(pixel(104, 104), c.expected) << "opacity " << c.opacity;
    EXPECT_EQ(pixel(99, 104), under);
  }
  // The weight is opacity / 255 on every channel.
  EXPECT_EQ(expectedBlend(over, under, 128), xrgb(135, 105, 95));
}

// Blue, the bottom-right quadrant of the 8 x 8 source, is the key, so (7, 7) shows the cleared
// background while red at (2, 2) is drawn.
TEST_F(Render3DTest, KeyTexelsShowWhatIsBehind) {
  makeQuadrantSource(15, 8, 8);
  ASSERT_EQ(newScalableSprite(16, 15), 1);
  setColorKey(15, 0, 0, 255);  // set on the source after sharing: still applies
  clearFrame(1, 2, 3);
  ASSERT_EQ(begin3D(), 1);
  blitBlended(16, 0, 0, 255);
  EXPECT_EQ(pixel(2, 2), Red);
  EXPECT_EQ(pixel(7, 7), xrgb(1, 2, 3)) << "blue is the key";
  end3D();
}

// The 8 x 8 source scaled to 100 x 100 gives 50 x 50 quadrants, numbered here 0 top-left, 1
// top-right, 2 bottom-right, 3 bottom-left. The keyed blue quadrant 2 must stay exactly the
// background, and (100, 50) lies past the right edge.
TEST_F(Render3DTest, PictureTexelsBlendOrStayOut) {
  makeQuadrantSource(15, 8, 8);
  setColorKey(15, 0, 0, 255);
  ASSERT_EQ(newScalableSprite(16, 15), 1);
  scaleSprite3D(16, 100, 100);
  const uint32_t under = xrgb(40, 80, 120);
  clearFrame(40, 80, 120);
  ASSERT_EQ(begin3D(), 1);
  blitBlended(16, 0, 0, 128);
  end3D();
  // Every pixel of each quadrant, so runs of four and the odd ones at span ends count.
  const std::pair<uint32_t, int32_t> quadrants[] = {{expectedBlend(Red, under, 128), 0},
                                                    {expectedBlend(Green, under, 128), 1},
                                                    {under, 2},
                                                    {expectedBlend(Yellow, under, 128), 3}};
  for (const auto& [colour, quadrant] : quadrants) {
    const int32_t left = (quadrant == 1 || quadrant == 2) ? 50 : 0;
    const int32_t top = quadrant >= 2 ? 50 : 0;
    int32_t wrong = 0;
    for (int32_t y = top; y < top + 50; ++y)
      for (int32_t x = left; x < left + 50; ++x) wrong += pixel(x, y) != colour;
    EXPECT_EQ(wrong, 0) << "quadrant " << quadrant;
  }
  EXPECT_EQ(pixel(100, 50), under);
}

// The three unscaled 16-wide copies cover 17 pixels each at x 0, 20 and 40, so they never overlap.
// Pixel 15 of the first copy shows the old texel; the copy drawn after fillBox repainted the right
// half shows the new one before endDrawing; pixel 41 is texel 1, in the unpainted left half.
TEST_F(Render3DTest, RedrawnSourceShowsItsNewPixels) {
  makeFilledSprite(17, 16, 16, ModeScalableSource, 5, 5, 5);
  ASSERT_EQ(newScalableSprite(18, 17), 1);
  ASSERT_EQ(begin3D(), 1);
  ASSERT_NE(beginDrawing(spriteTarget(17)), 0);
  blitBlended(18, 0, 0, 255);  // drawn while a block is open on the source
  fillBox(8, 0, 8, 16, rgb(9, 9, 9));
  blitBlended(18, 20, 0, 255);  // and again, after the block has changed it
  endDrawing();
  blitBlended(18, 40, 0, 255);
  end3D();
  EXPECT_EQ(pixel(15, 5), xrgb(5, 5, 5));
  EXPECT_EQ(pixel(35, 5), xrgb(9, 9, 9));
  EXPECT_EQ(pixel(55, 5), xrgb(9, 9, 9));
  EXPECT_EQ(pixel(41, 5), xrgb(5, 5, 5));
}

// The source is redrawn after it was wrapped; the blit shows the redraw, including (256, 256), the
// extra pixel an unscaled 256 source covers.
TEST_F(Render3DTest, LaterDrawingIntoTheSourceShows) {
  makeFilledSprite(17, 256, 256, ModeScalableSource, 0, 0, 0);
  ASSERT_EQ(newScalableSprite(18, 17), 1);
  ASSERT_NE(beginDrawing(spriteTarget(17)), 0);
  fillBox(0, 0, 256, 256, rgb(5, 5, 5));
  endDrawing();
  ASSERT_EQ(begin3D(), 1);
  blitBlended(18, 0, 0, 255);
  end3D();
  EXPECT_EQ(pixel(0, 0), xrgb(5, 5, 5));
  EXPECT_EQ(pixel(256, 256), xrgb(5, 5, 5));
}

// Scaled to 100 x 60 at (10, 20), the quad covers x 10..109 and y 20..79, with its halves meeting
// at x 60 and y 50. Unlike an unscaled sprite it adds no extra row or column: exactly 100 * 60
// pixels are drawn.
TEST_F(Render3DTest, ScaledQuadStretchesTheImage) {
  makeQuadrantSource(15, 4, 4);
  ASSERT_EQ(newScalableSprite(16, 15), 1);
  scaleSprite3D(16, 100, 60);
  ASSERT_EQ(begin3D(), 1);
  blitBlended(16, 10, 20, 255);
  end3D();
  EXPECT_EQ(pixel(10, 20), Red);
  EXPECT_EQ(pixel(59, 49), Red);
  EXPECT_EQ(pixel(60, 49), Green);
  EXPECT_EQ(pixel(60, 50), Blue);
  EXPECT_EQ(pixel(109, 79), Blue);
  EXPECT_EQ(pixel(10, 79), Yellow);
  EXPECT_EQ(pixel(110, 79), 0u);
  EXPECT_EQ(pixel(109, 80), 0u);
  EXPECT_EQ(countPixels(0), ScreenWidth * ScreenHeight - 100 * 60);
}

TEST_F(Render3DTest, ScaledPixelsSampleTheTexelUnderTheirCentre) {
  // Sizes where no pixel centre falls on a texel edge, so the texel is certain.
  struct Case {
    int32_t w, h, width, height, x, y;
  };
  const Case cases[] = {{8, 8, 96, 80, 13, 7}, {60, 60, 8, 24, 600, 390}, {5, 3, 40, 48, -9, -20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " to " << c.width << "x" << c.height);
    // Clears sprites before each case so ids 15 and 16 can be made again at new sizes.
    resetSprites();
    clearFrame(0, 0, 0);
    ASSERT_NE(newSprite(15, c.w, c.h, ModeScalableSource), 0);
    ASSERT_NE(beginDrawing(spriteTarget(15)), 0);
    for (int32_t ty = 0; ty < c.h; ++ty)
      for (int32_t tx = 0; tx < c.w; ++tx) fillBox(tx, ty, 1, 1, rgb(tx, ty, 200));
    endDrawing();
    ASSERT_EQ(newScalableSprite(16, 15), 1);
    scaleSprite3D(16, c.width, c.height);
    ASSERT_EQ(begin3D(), 1);
    blitBlended(16, c.x, c.y, 255);
    end3D();
    int32_t wrong = 0;
    for (int32_t y = 0; y < ScreenHeight; ++y)
      for (int32_t x = 0; x < ScreenWidth; ++x) {
        const int32_t qx = x - c.x, qy = y - c.y;
        uint32_t expected = 0;
        if (qx >= 0 && qx < c.width && qy >= 0 && qy < c.height) {
          // The texel is floor((q + 0.5) * w / width): for 8 texels stretched to 96, pixel 11
          // gives 11.5 * 8 / 96 = 0.96, texel 0, and pixel 12 gives 1.04, texel 1. The cases cover
          // enlarging, shrinking 60 to 8, and a quad clipped at the top-left.
          const auto tx = uint32_t((qx + 0.5) * c.w / c.width);
          const auto ty = uint32_t((qy + 0.5) * c.h / c.height);
          expected = xrgb(tx, ty, 200);
        }
        wrong += pixel(x, y) != expected;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// The corners as the turning rule states them, worked out here on their own.
void expectCorners(SpriteId id, int32_t angle, float cx, float cy) {
  // Corner i sits at angle t = angle * 0.0175 + i * 1.575 radians, at x = cx + cx cos t + cy sin t
  // and y = cy + cx sin t - cy cos t. At angle 0 with cx = cy = 50, corner 0 is (100, 0), as
  // checked below. The tolerance is relative, 1e-3 of the size.
  float x[4], y[4];
  ASSERT_TRUE(quadCorners(id, x, y));
  float t = static_cast<float>(angle) * 0.0175f;
  for (int i = 0; i < 4; ++i) {
    const double ex = cx + cx * std::cos(double(t)) + cy * std::sin(double(t));
    const double ey = cy + cx * std::sin(double(t)) - cy * std::cos(double(t));
    EXPECT_NEAR(x[i], ex, 1e-3 * (1 + std::fabs(ex))) << "angle " << angle << " corner " << i;
    EXPECT_NEAR(y[i], ey, 1e-3 * (1 + std::fabs(ey))) << "angle " << angle << " corner " << i;
    t += 1.575f;
  }
}

TEST_F(Render3DTest, TurnedCornersFollowTheRule) {
  makeFilledSprite(15, 64, 64, ModeScalableSource, 1, 1, 1);
  ASSERT_EQ(newScalableSprite(16, 15), 1);
  for (int32_t angle : {0, 240, 270, 299, -45}) {
    for (int32_t size : {35, 299, 764}) {
      scaleSprite3D(16, size, size);
      rotateSprite3D(16, angle, 1);
      // Mode 1 halves the scaled size with integer division, so the odd size 35 gives a centre of
      // 17.
      expectCorners(16, angle, float(size / 2), float(size / 2));
    }
    rotateSprite3D(16, angle, 0);  // half of the unscaled 65 x 65
    expectCorners(16, angle, 32.0f, 32.0f);
  }
  // Angle 0 puts the image's top-left corner at the quad's top-right.
  scaleSprite3D(16, 100, 100);
  rotateSprite3D(16, 0, 1);
  float x[4], y[4];
  ASSERT_TRUE(quadCorners(16, x, y));
  EXPECT_NEAR(x[0], 100.0f, 1e-3);
  EXPECT_NEAR(y[0], 0.0f, 1e-3);
  // Mode 1 takes the centre from the bottom-right corner as it now stands.
  rotateSprite3D(16, 0, 1);
  // The expected centre is the truncated half of corner 2 as read before this second mode-1 call.
  expectCorners(16, 0, float(int32_t(x[2] / 2)), float(int32_t(y[2] / 2)));
  // A rectangle: mode 1 halves each side on its own.
  scaleSprite3D(16, 81, 40);
  rotateSprite3D(16, 270, 1);
  // An 81 x 40 quad has its centre at (40, 20), each side halved and truncated on its own.
  expectCorners(16, 270, 40.0f, 20.0f);
}

TEST_F(Render3DTest, TurnedSpriteShowsTheRightTexels) {
  makeQuadrantSource(15, 64, 64);
  ASSERT_EQ(newScalableSprite(16, 15), 1);
  scaleSprite3D(16, 200, 200);
  rotateSprite3D(16, 0, 1);  // about a quarter turn clockwise about (100, 100)
  ASSERT_EQ(begin3D(), 1);
  // The 200 x 200 quad at (100, 100) turns about (200, 200); each probe lies 50 pixels from that
  // centre, one in each quadrant, and (95, 200) lies left of the quad.
  blitBlended(16, 100, 100, 255);
  end3D();
  // Turned clockwise, the image's top-left quadrant lies at the top-right.
  EXPECT_EQ(pixel(250, 150), Red);
  EXPECT_EQ(pixel(250, 250), Green);
  EXPECT_EQ(pixel(150, 250), Blue);
  EXPECT_EQ(pixel(150, 150), Yellow);
  EXPECT_EQ(pixel(95, 200), 0u);

  // The title's largest Santa reaches past two edges and is clipped there.
  clearFrame(0, 0, 0);
  // This time the 764-pixel quad at (-204, -4) runs past the frame's left and top edges; its
  // corners are clipped, and the four quadrants still land at the probes.
  scaleSprite3D(16, 764, 764);
  rotateSprite3D(16, 270, 1);  // nearly upright
  ASSERT_EQ(begin3D(), 1);
  blitBlended(16, -204, -4, 255);
  end3D();
  EXPECT_EQ(pixel(0, 0), Red);
  EXPECT_EQ(pixel(300, 100), Green);
  EXPECT_EQ(pixel(300, 399), Blue);
  EXPECT_EQ(pixel(0, 399), Yellow);
}

// The 3D pass's shortcuts (eight pixels at a time, spans cut to the
// picture's part that is not key) must give every pixel the plain path gives:
// turned, enlarged, clipped, keyed and blended over a busy background.
TEST_F(Render3DTest, FastSpansDrawWhatThePlainPathDraws) {
  // A plain full-screen background of 4 x 4 blocks, blitted again before each run so both paths
  // draw over the same frame.
  ASSERT_NE(newSprite(14, ScreenWidth, ScreenHeight, ModePlain), 0);
  ASSERT_NE(beginDrawing(spriteTarget(14)), 0);
  for (int32_t y = 0; y < ScreenHeight; y += 4)
    for (int32_t x = 0; x < ScreenWidth; x += 4)
      fillBox(x, y, 4, 4, rgb(x * 7 % 256, y * 5 % 256, (x + y) % 256));
  endDrawing();
  // A figure in the middle of a keyed picture, with keyed texels inside it too.
  ASSERT_NE(newSprite(15, 64, 64, ModeScalableSource), 0);
  ASSERT_NE(beginDrawing(spriteTarget(15)), 0);
  for (int32_t ty = 0; ty < 64; ++ty)
    for (int32_t tx = 0; tx < 64; ++tx) {
      // Keyed texels form a border, 9 columns on the left and 11 on the right, 6 rows at the top
      // and bottom, plus a diagonal stripe wherever (tx + ty) is a multiple of 5; all are painted
      // in the colour set as the key below.
      const bool keyed = tx < 9 || tx >= 53 || ty < 6 || ty >= 58 || (tx + ty) % 5 == 0;
      fillBox(tx, ty, 1, 1, keyed ? rgb(33, 158, 0) : rgb(tx * 4, ty * 4, 255 - tx));
    }
  endDrawing();
  setColorKey(15, 33, 158, 0);
  ASSERT_EQ(newScalableSprite(16, 15), 1);
  struct Case {
    int32_t size, angle, x, y, opacity;
  };
  std::vector<Case> cases = {{764, 299, -204, -4, 254}, {530, 270, -100, 50, 177},
                             {302, 240, -50, 150, 100}, {35, 240, 600, 380, 200},
                             {764, 0, -300, -300, 255}, {65, 45, 10, 10, 255},
                             {9, 300, 300, 200, 128},   {200, 90, 100, 100, 255}};
  // A fixed seed repeats the same 40 random cases on each run; about one in four of them is fully
  // opaque.
  std::mt19937 random(7);
  for (int k = 0; k < 40; ++k) {
    auto pick = [&random](int32_t low, int32_t high) {
      return std::uniform_int_distribution<int32_t>(low, high)(random);
    };
    cases.push_back({pick(2, 900), pick(-360, 360), pick(-500, 600), pick(-500, 400),
                     pick(0, 3) == 0 ? 255 : pick(1, 254)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " angle " << c.angle << " at " << c.x
                                    << "," << c.y << " opacity " << c.opacity);
    // Indexed by the bool: frames[1] holds the fast path and frames[0] the plain one.
    std::vector<uint32_t> frames[2];
    for (bool fast : {true, false}) {
      detail::useFastSpans(fast);
      blit(14, 0, 0);
      scaleSprite3D(16, c.size, c.size);
      rotateSprite3D(16, c.angle, 1);
      ASSERT_EQ(begin3D(), 1);
      blitBlended(16, c.x, c.y, c.opacity);
      end3D();
      frames[fast].assign(framePixels(), framePixels() + ScreenWidth * ScreenHeight);
    }
    int32_t differ = 0;
    for (size_t i = 0; i < frames[0].size(); ++i) differ += frames[0][i] != frames[1][i];
    EXPECT_EQ(differ, 0);
  }
  // The fixed cases all show the sprite.
  detail::useFastSpans(true);
  blit(14, 0, 0);
  scaleSprite3D(16, 302, 302);
  rotateSprite3D(16, 240, 1);
  ASSERT_EQ(begin3D(), 1);
  blitBlended(16, -50, 150, 100);
  end3D();
  int32_t drawn = 0;
  for (int32_t y = 0; y < ScreenHeight; ++y)
    for (int32_t x = 0; x < ScreenWidth; ++x) {
      // Rounds down to the corner of the pixel's 4 x 4 block, the coordinates the background's
      // colour was worked out from, so any pixel the sprite touched differs from it.
      const int32_t tx = x / 4 * 4, ty = y / 4 * 4;
      drawn += pixel(x, y) !=
               xrgb(uint32_t(tx * 7 % 256), uint32_t(ty * 5 % 256), uint32_t((tx + ty) % 256));
    }
  EXPECT_GT(drawn, 302 * 302 / 5);
}

}  // namespace
