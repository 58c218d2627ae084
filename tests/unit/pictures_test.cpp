// The embedded pictures: the shape of every file, the keyed backgrounds, and
// the edges the scenery relies on when it lays pictures side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "media/assets.h"

namespace embedded {
// The icon's bytes are declared here so that readBmp can parse them in the same way as the
// pictures in the table.
extern const uint8_t snowmanIconBmp[];
extern const size_t snowmanIconBmpSize;
}  // namespace embedded

namespace {

// Colour as red, green and blue values from 0 to 255, taken from a palette entry. The defaulted ==
// compares all three channels, so the tests count pixels that match a colour with == and !=.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Reads little-endian, which is the byte order of BMP header fields. For example, the bytes 36 04
// 00 00 give 0x436 = 1078, which is the pixel offset expected of a 256-colour file.
uint32_t read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// A paletted BMP read back from its bytes; `ok` says whether its layout was sound.
struct Bmp {
  bool ok = false;
  int width = 0, height = 0, bits = 0;
  uint32_t offset = 0;
  std::vector<Rgb> palette;
  const uint8_t* rows = nullptr;

  // Returns the palette colour of pixel (x, y), with y counted from the top. Each row is padded to
  // a multiple of 4 bytes, so a 30-wide 8-bit picture has a stride of (240+31)/32*4 = 32. In a
  // 4-bit row an even x takes the high nibble, so x = 3 reads the low nibble of byte 1. Nothing is
  // bounds-checked: x and y must lie inside width and height, and ok must be true.
  Rgb at(int x, int y) const {
    const int stride = (width * bits + 31) / 32 * 4;
    // With a positive height the rows are stored bottom-up, so the top row (y = 0) is the last row
    // stored.
    const uint8_t* row = rows + size_t(height - 1 - y) * size_t(stride);  // bottom-up
    const int index = bits == 8 ? row[x] : (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
    return palette[size_t(index)];
  }
};

// Accepts only one layout: a 40-byte info header, one plane, 8 or 4 bits, no compression, and a
// full palette straight after the headers. Any other input returns ok false, possibly with bits
// and offset already filled. rows points into data, so data must outlive the Bmp.
Bmp readBmp(const uint8_t* data, size_t size) {
  Bmp bmp;
  // The size field must equal the buffer size exactly, so a truncated or padded buffer is
  // rejected. The field at 14 is the info header's length.
  if (size < 54 || data[0] != 'B' || data[1] != 'M' || read32(data + 2) != size || read32(data + 14) != 40) return bmp;
  const auto width = int32_t(read32(data + 18)), height = int32_t(read32(data + 22));
  bmp.bits = read16(data + 28);
  bmp.offset = read32(data + 10);
  // Every one of the 2^bits palette entries must be present. That makes the offset 54+4*256 = 1078
  // for 8-bit files and 54+64 = 118 for 4-bit ones. The field at 30, compression, must be 0.
  const uint32_t colours = 1u << bmp.bits;
  if (width <= 0 || height <= 0 || read16(data + 26) != 1 || (bmp.bits != 8 && bmp.bits != 4) ||
      read32(data + 30) != 0 || bmp.offset != 54 + 4 * colours)
    return bmp;
  const size_t stride = size_t((width * bmp.bits + 31) / 32 * 4);
  // Rejects a buffer too short to hold every padded row, which keeps the reads in at() inside
  // data.
  if (size < bmp.offset + stride * size_t(height)) return bmp;
  for (uint32_t i = 0; i < colours; ++i) {
    const uint8_t* q = data + 54 + 4 * i;
    // Each palette entry is stored as blue, green, red and a spare byte, so the channels are
    // reversed here.
    bmp.palette.push_back({q[2], q[1], q[0]});
  }
  bmp.width = width;
  bmp.height = height;
  bmp.rows = data + bmp.offset;
  bmp.ok = true;
  return bmp;
}

// Sides of a picture that lie wholly in its key colour.
enum Sides { Corners = 0, Top = 1, All = 2 };

// One row of expectations: the bytes, the size the header must report, the background key (none
// for full-frame pictures), and which borders lie wholly in the key.
struct Picture {
  const char* name;
  const uint8_t* data;
  size_t size;
  int width, height;
  std::optional<Rgb> key;
  Sides keyedSides;
};

// Walked by two tests: keyed pictures have their borders checked, and pictures with no key are
// scanned for pure black.
const Picture pictures[] = {
    {"santa walk 0", embedded::santaWalk0Bmp, embedded::santaWalk0BmpSize, 30, 50, Rgb{32, 156, 0}, Corners},
    {"santa walk 1", embedded::santaWalk1Bmp, embedded::santaWalk1BmpSize, 28, 50, Rgb{32, 156, 0}, Corners},
    {"santa walk 2", embedded::santaWalk2Bmp, embedded::santaWalk2BmpSize, 30, 48, Rgb{32, 156, 0}, Corners},
    {"log", embedded::logBmp, embedded::logBmpSize, 32, 16, Rgb{0, 24, 64}, Corners},
    {"snowman", embedded::snowmanBmp, embedded::snowmanBmpSize, 30, 48, Rgb{0, 0, 0}, Corners},
    {"sign post", embedded::signPostBmp, embedded::signPostBmpSize, 51, 96, Rgb{239, 239, 255}, Corners},
    {"insect", embedded::insectBmp, embedded::insectBmpSize, 32, 30, Rgb{0, 0, 0}, Corners},
    {"present", embedded::presentBmp, embedded::presentBmpSize, 32, 32, Rgb{0, 0, 0}, Corners},
    {"snow strip", embedded::snowStripBmp, embedded::snowStripBmpSize, 735, 33, Rgb{255, 0, 0}, Top},
    {"night sky", embedded::nightSkyBmp, embedded::nightSkyBmpSize, 640, 277, std::nullopt, Corners},
    {"mountains", embedded::mountainsBmp, embedded::mountainsBmpSize, 650, 100, Rgb{255, 0, 0}, Top},
    {"mountains mirrored", embedded::mountainsMirroredBmp, embedded::mountainsMirroredBmpSize, 650, 100,
     Rgb{255, 0, 0}, Top},
    {"title", embedded::titlePictureBmp, embedded::titlePictureBmpSize, 640, 400, std::nullopt, Corners},
    {"big santa", embedded::bigSantaBmp, embedded::bigSantaBmpSize, 64, 64, Rgb{33, 158, 0}, All},
};

TEST(Pictures, EveryPictureHasItsSizeFormatAndKeyedBackground) {
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    const Bmp bmp = readBmp(p.data, p.size);
    ASSERT_TRUE(bmp.ok);
    EXPECT_EQ(bmp.bits, 8);
    EXPECT_EQ(bmp.offset, 1078u);
    EXPECT_EQ(bmp.palette.size(), 256u);
    EXPECT_EQ(bmp.width, p.width);
    EXPECT_EQ(bmp.height, p.height);
    // Skips the border check when there is no key, or when the size is wrong, because at() would
    // then index by the expected size past the real rows.
    if (!p.key || bmp.width != p.width || bmp.height != p.height) continue;
    const int w = p.width, h = p.height;
    std::vector<std::pair<int, int>> background{{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    // For Top and All, only the two top corners are kept and the whole top row is added. For
    // example, the 735-wide snow strip checks 2+735 points.
    if (p.keyedSides != Corners) background.resize(2);  // solid ground along the bottom
    for (int x = 0; p.keyedSides != Corners && x < w; ++x) background.push_back({x, 0});
    // For All, i runs up to the longer side and adds the bottom row and both side columns. i is
    // clamped, so the shorter side repeats its last pixel; a 64×64 picture adds 3×64 points.
    for (int i = 0; p.keyedSides == All && i < std::max(w, h); ++i)
      background.insert(background.end(), {{std::min(i, w - 1), h - 1}, {0, std::min(i, h - 1)}, {w - 1, std::min(i, h - 1)}});
    int strays = 0;
    // Each comparison adds 0 or 1, so strays counts off-key points. A point listed twice counts
    // twice.
    for (auto [x, y] : background) strays += bmp.at(x, y) != *p.key;
    EXPECT_EQ(strays, 0);
  }
}

// First row from the top whose pixel is not the key, or -1 for none.
int edgeRow(const Bmp& bmp, int x, Rgb key) {
  for (int y = 0; y < bmp.height; ++y)
    if (bmp.at(x, y) != key) return y;
  return -1;
}

// Key pixels below the edge of a column: holes in what should be solid ground.
int holesBelowEdge(const Bmp& bmp, int x, Rgb key) {
  int holes = 0;
  // A column with no edge gives -1 and is scanned from the top, so a column that is all key counts
  // every pixel as a hole.
  for (int y = std::max(edgeRow(bmp, x, key), 0); y < bmp.height; ++y) holes += bmp.at(x, y) == key;
  return holes;
}

// The edge is at row 27 in the first column and row 26 in the last, so copies laid end to end step
// by only one row where they meet. Every column's edge must stay within rows 13 to 28, with no key
// pixels below it.
TEST(Pictures, SnowStripEdgeStaysInItsBandAndMeetsTheNextCopy) {
  const Bmp snow = readBmp(embedded::snowStripBmp, embedded::snowStripBmpSize);
  ASSERT_TRUE(snow.ok);
  const Rgb red{255, 0, 0};
  EXPECT_EQ(edgeRow(snow, 0, red), 27);
  EXPECT_EQ(edgeRow(snow, snow.width - 1, red), 26);
  for (int x = 0; x < snow.width; ++x) {
    const int top = edgeRow(snow, x, red);
    ASSERT_GE(top, 13) << "column " << x;
    ASSERT_LE(top, 28) << "column " << x;
    ASSERT_EQ(holesBelowEdge(snow, x, red), 0) << "column " << x;
  }
}

// The range's edge is at row 75 on the left and row 20 on the right. The mirror must be an exact
// left-right flip, compared pixel for pixel with x mapped to width-1-x.
TEST(Pictures, MountainRidgeMeetsTheBordersAndTheMirrorIsExact) {
  const Bmp hills = readBmp(embedded::mountainsBmp, embedded::mountainsBmpSize);
  const Bmp mirror = readBmp(embedded::mountainsMirroredBmp, embedded::mountainsMirroredBmpSize);
  ASSERT_TRUE(hills.ok && mirror.ok);
  const Rgb red{255, 0, 0};
  EXPECT_EQ(edgeRow(hills, 0, red), 75);
  EXPECT_EQ(edgeRow(hills, hills.width - 1, red), 20);
  // Either order joins: the mirror starts where the range ends and ends where it starts.
  EXPECT_EQ(edgeRow(mirror, 0, red), 20);
  EXPECT_EQ(edgeRow(mirror, mirror.width - 1, red), 75);
  int differences = 0;
  for (int y = 0; y < hills.height; ++y)
    for (int x = 0; x < hills.width; ++x) differences += hills.at(x, y) != mirror.at(hills.width - 1 - x, y);
  EXPECT_EQ(differences, 0);
  // The silhouette reaches the bottom everywhere, so no sky shows beneath it.
  for (int x = 0; x < hills.width; ++x) ASSERT_NE(hills.at(x, hills.height - 1), red) << "column " << x;
}

// Only the table's pictures without a key are scanned, and none of their pixels may resolve to
// pure black through the palette.
TEST(Pictures, SkyAndTitleHoldNoPureBlackBecauseBlackIsTheDefaultKey) {
  for (const Picture& p : pictures) {
    if (p.key) continue;
    SCOPED_TRACE(p.name);
    const Bmp bmp = readBmp(p.data, p.size);
    ASSERT_TRUE(bmp.ok);
    int black = 0;
    for (int y = 0; y < bmp.height; ++y)
      for (int x = 0; x < bmp.width; ++x) black += bmp.at(x, y) == Rgb{0, 0, 0};
    EXPECT_EQ(black, 0);
  }
}

// Bounding box of every pixel that is not the key 33,158,0. It starts empty (left = width, right =
// -1), so the first pixel found sets all four sides. The expected box is columns 12 to 51 by rows
// 7 to 56, which is 40×50.
TEST(Pictures, LargeSantaSpansItsColumnsAndRows) {
  const Bmp santa = readBmp(embedded::bigSantaBmp, embedded::bigSantaBmpSize);
  ASSERT_TRUE(santa.ok);
  int left = santa.width, right = -1, top = santa.height, bottom = -1;
  for (int y = 0; y < santa.height; ++y)
    for (int x = 0; x < santa.width; ++x)
      if (santa.at(x, y) != Rgb{33, 158, 0}) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_EQ(left, 12);
  EXPECT_EQ(right, 51);
  EXPECT_EQ(top, 7);
  EXPECT_EQ(bottom, 56);
}

// Only the top 14 rows are scanned, and each grey must appear at least once.
TEST(Pictures, SnowmanHatIsDrawnInTheTwoDarkGreys) {
  const Bmp snowman = readBmp(embedded::snowmanBmp, embedded::snowmanBmpSize);
  ASSERT_TRUE(snowman.ok);
  int dark = 0, darker = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < snowman.width; ++x) {
      dark += snowman.at(x, y) == Rgb{51, 51, 51};
      darker += snowman.at(x, y) == Rgb{32, 32, 32};
    }
  EXPECT_GT(dark, 0);
  EXPECT_GT(darker, 0);
}

// Unlike the table's pictures, the icon is 4-bit, so it goes through the nibble path in at(). Its
// 16 palette entries must appear in exactly the order listed.
TEST(Pictures, IconIsSixteenColoursWithAMagentaBackground) {
  const Bmp icon = readBmp(embedded::snowmanIconBmp, embedded::snowmanIconBmpSize);
  ASSERT_TRUE(icon.ok);
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  ASSERT_EQ(icon.palette.size(), 16u);
  const std::vector<Rgb> vga{{0, 0, 0},       {128, 0, 0},     {0, 128, 0},   {128, 128, 0},
                             {0, 0, 128},     {128, 0, 128},   {0, 128, 128}, {192, 192, 192},
                             {128, 128, 128}, {255, 0, 0},     {0, 255, 0},   {255, 255, 0},
                             {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
  EXPECT_EQ(icon.palette, vga);
  const Rgb magenta{255, 0, 255};
  int clear = 0, hat = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      clear += icon.at(x, y) == magenta;
      hat += y < 10 && icon.at(x, y) == Rgb{0, 0, 0};
    }
  EXPECT_EQ(icon.at(0, 0), magenta);
  EXPECT_EQ(icon.at(31, 31), magenta);
  // More than 341 of the 1024 pixels (a third, rounded down) must be background, and more than 40
  // pixels in the top 10 rows must be black.
  EXPECT_GT(clear, 32 * 32 / 3);
  EXPECT_GT(hat, 40);
}

}  // namespace
