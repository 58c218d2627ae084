// The scaler that draws the picture at a whole scale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "platform/sdl/scale.h"

namespace {

// Every pixel as a square, done the plain way.
std::vector<uint32_t> scaledByHand(const std::vector<uint32_t>& picture, int32_t width,
                                   int32_t height, int32_t scale, int32_t pitchPixels) {
  // Every pixel starts as the sentinel, so the spare pixels after each row keep it, just as the
  // scaler must leave them.
  std::vector<uint32_t> out(size_t(pitchPixels) * size_t(height * scale), 0xDEADBEEF);
  // Each output pixel takes its source at (x/scale, y/scale); at scale 3, output column 7 comes
  // from column 2.
  for (int32_t y = 0; y < height * scale; ++y)
    for (int32_t x = 0; x < width * scale; ++x)
      out[size_t(y) * size_t(pitchPixels) + size_t(x)] =
          picture[size_t(y / scale) * size_t(width) + size_t(x / scale)];
  return out;
}

// The loops run 90 cases: nine scales, five widths and two spare counts.
TEST(ScaleNearest, EveryPixelBecomesASquareAndNothingOutsideIsTouched) {
  std::minstd_rand random(7);
  // Widths that are and are not multiples of four, rows with spare pixels
  // after them, aligned and unaligned starts.
  for (int32_t scale = 1; scale <= 9; ++scale)
    for (int32_t width : {1, 3, 4, 17, 640})
      for (int32_t spare : {0, 3}) {
        const int32_t height = 5;
        std::vector<uint32_t> picture(size_t(width) * height);
        for (uint32_t& p : picture) p = uint32_t(random()) & 0xFFFFFF;
        const int32_t pitch = width * scale + spare;
        const auto expected = scaledByHand(picture, width, height, scale, pitch);
        // There is one element more than needed. With no spare the output starts at 0 and the
        // extra last element catches a write past the end; with a spare it starts at 1 and the
        // first element catches a write before the start.
        std::vector<uint32_t> out(expected.size() + 1, 0xDEADBEEF);
        uint32_t* start = out.data() + (spare != 0 ? 1 : 0);  // unaligned when spare
        platform::scaleNearest(picture.data(), width, width, height, scale, start,
                               size_t(pitch) * sizeof(uint32_t));
        const std::vector<uint32_t> got(start, start + expected.size());
        EXPECT_EQ(got, expected) << "scale " << scale << " width " << width << " spare " << spare;
        if (spare == 0) {
          EXPECT_EQ(out.back(), 0xDEADBEEFu) << "wrote past the end";
        } else {
          EXPECT_EQ(out.front(), 0xDEADBEEFu) << "wrote before the start";
        }
      }
}

TEST(ChangedRun, CoversEveryChangedPixelOnWholeGroups) {
  std::minstd_rand random(11);
  for (int32_t width : {1, 5, 16, 17, 100, 640})
    for (int trial = 0; trial < 200; ++trial) {
      std::vector<uint32_t> before(static_cast<size_t>(width));
      for (uint32_t& p : before) p = uint32_t(random());
      std::vector<uint32_t> now = before;
      // The XOR value lies between 1 and 256, so each chosen pixel does change. Two changes to the
      // same pixel can cancel, which is why the result is checked against now != before and not
      // against changes.
      const int changes = trial % 4;  // none, one, two or three pixels
      for (int i = 0; i < changes; ++i)
        now[random() % size_t(width)] ^= uint32_t(1 + (random() & 0xFF));
      int32_t first = -1, end = -1;
      const bool changed = platform::changedRun(now.data(), before.data(), width, first, end);
      EXPECT_EQ(changed, now != before);
      if (!changed) continue;
      // The run starts on a multiple of 4 and ends on one, or at the width; with width 17 and a
      // change at 16, first is 16 and end is 17.
      EXPECT_EQ(first % 4, 0);
      EXPECT_TRUE(end == width || end % 4 == 0);
      for (int32_t x = 0; x < width; ++x) {
        if (now[size_t(x)] != before[size_t(x)]) {
          EXPECT_TRUE(first <= x && x < end)
              << "pixel " << x << " outside " << first << ".." << end;
        }
      }
    }
}

}  // namespace
