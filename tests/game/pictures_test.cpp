// The embedded pictures: the shape of every file, the keyed backgrounds, and
// the edges the scenery relies on when it lays pictures side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/assets.h"
#include "model/records.h"

namespace embedded {
extern const uint8_t snowmanIconBmp[];
extern const size_t snowmanIconBmpSize;
}  // namespace embedded

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

uint32_t read32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// A paletted BMP read back from its bytes; `ok` says whether its layout was sound.
struct Bmp {
  bool ok = false;
  int width = 0, height = 0, bits = 0;
  uint32_t offset = 0;
  std::vector<Rgb> palette;
  const uint8_t* rows = nullptr;

  Rgb at(int x, int y) const {
    const int stride = (width * bits + 31) / 32 * 4;
    const uint8_t* row = rows + size_t(height - 1 - y) * size_t(stride);  // bottom-up
    const int index = bits == 8 ? row[x] : (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
    return palette[size_t(index)];
  }
};

Bmp readBmp(const uint8_t* data, size_t size) {
  Bmp bmp;
  if (size < 54 || data[0] != 'B' || data[1] != 'M' || read32(data + 2) != size ||
      read32(data + 14) != 40)
    return bmp;
  const auto width = int32_t(read32(data + 18)), height = int32_t(read32(data + 22));
  bmp.bits = read16(data + 28);
  bmp.offset = read32(data + 10);
  const uint32_t colours = 1u << bmp.bits;
  if (width <= 0 || height <= 0 || read16(data + 26) != 1 || (bmp.bits != 8 && bmp.bits != 4) ||
      read32(data + 30) != 0 || bmp.offset != 54 + 4 * colours)
    return bmp;
  const size_t stride = size_t((width * bmp.bits + 31) / 32 * 4);
  if (size < bmp.offset + stride * size_t(height)) return bmp;
  for (uint32_t i = 0; i < colours; ++i) {
    const uint8_t* q = data + 54 + 4 * i;
    bmp.palette.push_back({q[2], q[1], q[0]});
  }
  bmp.width = width;
  bmp.height = height;
  bmp.rows = data + bmp.offset;
  bmp.ok = true;
  return bmp;
}

// Sides of a picture that lie wholly in its key colour: its four corners, its
// upper two (the figure fills the lower ones), its top row, or every border.
enum Sides { Corners, UpperCorners, Top, All };

struct Picture {
  const char* name;
  const uint8_t* data;
  size_t size;
  int width, height;
  std::optional<Rgb> key;
  Sides keyedSides;
};

const Picture pictures[] = {
    {"santa walk 0", embedded::santaWalk0Bmp, embedded::santaWalk0BmpSize, 30, 50, Rgb{32, 156, 0},
     Corners},
    {"santa walk 1", embedded::santaWalk1Bmp, embedded::santaWalk1BmpSize, 28, 50, Rgb{32, 156, 0},
     Corners},
    {"santa walk 2", embedded::santaWalk2Bmp, embedded::santaWalk2BmpSize, 30, 48, Rgb{32, 156, 0},
     Corners},
    {"log", embedded::logBmp, embedded::logBmpSize, 32, 16, Rgb{0, 24, 64}, Corners},
    {"snowman", embedded::snowmanBmp, embedded::snowmanBmpSize, 30, 48, Rgb{0, 0, 0}, Corners},
    {"sign post", embedded::signPostBmp, embedded::signPostBmpSize, 51, 96, Rgb{239, 239, 255},
     UpperCorners},
    {"insect", embedded::insectBmp, embedded::insectBmpSize, 32, 30, Rgb{0, 0, 0}, Corners},
    {"present", embedded::presentBmp, embedded::presentBmpSize, 32, 32, Rgb{0, 0, 0}, UpperCorners},
    {"snow strip", embedded::snowStripBmp, embedded::snowStripBmpSize, 735, 33, Rgb{255, 0, 0},
     Top},
    {"night sky", embedded::nightSkyBmp, embedded::nightSkyBmpSize, 640, 277, std::nullopt,
     Corners},
    {"mountains", embedded::mountainsBmp, embedded::mountainsBmpSize, 650, 100, Rgb{255, 0, 0},
     Top},
    {"mountains mirrored", embedded::mountainsMirroredBmp, embedded::mountainsMirroredBmpSize, 650,
     100, Rgb{255, 0, 0}, Top},
    {"title", embedded::titlePictureBmp, embedded::titlePictureBmpSize, 640, 400, std::nullopt,
     Corners},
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
    if (!p.key || bmp.width != p.width || bmp.height != p.height) continue;
    const int w = p.width, h = p.height;
    std::vector<std::pair<int, int>> background{{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    if (p.keyedSides != Corners) background.resize(2);  // solid along the bottom
    for (int x = 0; p.keyedSides >= Top && x < w; ++x) background.push_back({x, 0});
    for (int i = 0; p.keyedSides == All && i < std::max(w, h); ++i)
      background.insert(
          background.end(),
          {{std::min(i, w - 1), h - 1}, {0, std::min(i, h - 1)}, {w - 1, std::min(i, h - 1)}});
    int strays = 0;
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
  for (int y = std::max(edgeRow(bmp, x, key), 0); y < bmp.height; ++y) holes += bmp.at(x, y) == key;
  return holes;
}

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
    for (int x = 0; x < hills.width; ++x)
      differences += hills.at(x, y) != mirror.at(hills.width - 1 - x, y);
  EXPECT_EQ(differences, 0);
  // The silhouette reaches the bottom everywhere, so no sky shows beneath it.
  for (int x = 0; x < hills.width; ++x)
    ASSERT_NE(hills.at(x, hills.height - 1), red) << "column " << x;
}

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

int brightness(Rgb c) { return (c.r * 3 + c.g * 6 + c.b) / 10; }

const Bmp& picture(const char* name) {
  for (const Picture& p : pictures)
    if (std::string(p.name) == name) {
      // A map, not a vector: a reference handed out stays good when more are read.
      static std::map<std::string, Bmp> read;
      const auto found = read.find(name);
      if (found != read.end()) return found->second;
      return read.emplace(name, readBmp(p.data, p.size)).first->second;
    }
  throw std::runtime_error(std::string("no picture ") + name);
}

// How far the streak lifts the sky at column x: its brightest pixel near the
// line from (330, 46) to (640, 84), over the sky a few rows below it.
struct StreakColumn {
  int lift = 0, width = 0;  // width: pixels clearly lifted across the line
  Rgb brightest{};
};

StreakColumn streakAt(const Bmp& sky, int x) {
  const int centre = int(46 + (84 - 46) * (x + 0.5 - 330) / 310.0);
  const int base = brightness(sky.at(x, centre + 8));
  StreakColumn c;
  for (int y = centre - 4; y <= centre + 4; ++y) {
    const int lift = brightness(sky.at(x, y)) - base;
    if (lift > c.lift) c.lift = lift, c.brightest = sky.at(x, y);
    c.width += lift > 40;
  }
  return c;
}

// Median over a run of columns, so a star on the line does not decide it.
StreakColumn streakOver(const Bmp& sky, int from, int to) {
  std::vector<StreakColumn> cs;
  for (int x = from; x < to; ++x) cs.push_back(streakAt(sky, x));
  std::sort(cs.begin(), cs.end(),
            [](const StreakColumn& a, const StreakColumn& b) { return a.lift < b.lift; });
  return cs[cs.size() / 2];
}

TEST(Pictures, SkyStreakIsAMeteorWithABrightHeadInsideTheFrame) {
  const Bmp& sky = picture("night sky");
  ASSERT_TRUE(sky.ok);
  // The head: the brightest point of the streak, near-white, clear of the right edge.
  int headX = 0;
  StreakColumn head;
  for (int x = 330; x < sky.width; ++x)
    if (const StreakColumn c = streakAt(sky, x); c.lift > head.lift) head = c, headX = x;
  EXPECT_LT(headX, sky.width - 8);
  EXPECT_GT(headX, 480) << "the head leads, at the lower right";
  EXPECT_GE(std::min({head.brightest.r, head.brightest.g, head.brightest.b}), 220);
  // Nothing of it reaches the right edge: the frame does not cut it.
  EXPECT_LT(streakAt(sky, sky.width - 1).lift, 20);
  // Towards the upper left the tail fades and thins, and stays pinkish.
  const StreakColumn nearHead = streakOver(sky, headX - 40, headX - 10);
  const StreakColumn middle = streakOver(sky, 440, 480);
  const StreakColumn far = streakOver(sky, 360, 400);
  EXPECT_GT(head.lift, nearHead.lift);
  EXPECT_GT(nearHead.lift, middle.lift);
  EXPECT_GT(middle.lift, far.lift);
  EXPECT_GT(middle.lift, 30) << "the tail still shows";
  EXPECT_GT(nearHead.width, middle.width);
  EXPECT_GT(middle.brightest.r, middle.brightest.g + 30);
  EXPECT_GT(middle.brightest.b, middle.brightest.g);
}

// Non-key pixels beside the key (left, right, above or below): the figure's silhouette.
std::vector<Rgb> silhouette(const Bmp& bmp, Rgb key) {
  std::vector<Rgb> edge;
  auto isKey = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < bmp.width && y < bmp.height && bmp.at(x, y) == key;
  };
  for (int y = 0; y < bmp.height; ++y)
    for (int x = 0; x < bmp.width; ++x)
      if (!isKey(x, y) &&
          (isKey(x - 1, y) || isKey(x + 1, y) || isKey(x, y - 1) || isKey(x, y + 1)))
        edge.push_back(bmp.at(x, y));
  return edge;
}

// Relative luminance and the contrast ratio of two colours, as the web's
// accessibility guidelines measure them: 3 is their least for graphics.
double luminance(Rgb c) {
  auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(Rgb a, Rgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The sky of a row without its stars and meteor: its middle colour by brightness.
Rgb plainSky(const Bmp& sky, int y) {
  std::vector<Rgb> row;
  for (int x = 0; x < sky.width; ++x) row.push_back(sky.at(x, y));
  std::nth_element(row.begin(), row.begin() + long(row.size() / 2), row.end(),
                   [](Rgb a, Rgb b) { return brightness(a) < brightness(b); });
  return row[row.size() / 2];
}

TEST(Pictures, InsectStandsOutFromEverySkyRowItFliesThrough) {
  const Bmp& insect = picture("insect");
  const Bmp& sky = picture("night sky");
  ASSERT_TRUE(insect.ok && sky.ok);
  const std::vector<Rgb> edge = silhouette(insect, {0, 0, 0});
  ASSERT_GT(edge.size(), 60u);
  // Placed 50 to 150 from the top and drawn up to 3 lower, it covers these rows.
  const int top = 50, bottom = std::min(150 + 3 + insect.height, sky.height);
  double least = 100;
  for (int y = top; y < bottom; ++y) {
    const Rgb row = plainSky(sky, y);
    for (Rgb c : edge) least = std::min(least, contrast(c, row));
  }
  EXPECT_GE(least, 3.0) << "the faintest edge pixel against the brightest row it crosses";
}

TEST(Pictures, DarkPartsKeepALighterRimAgainstTheBlackGround) {
  const std::pair<const char*, Rgb> figures[] = {{"santa walk 0", {32, 156, 0}},
                                                 {"santa walk 1", {32, 156, 0}},
                                                 {"santa walk 2", {32, 156, 0}},
                                                 {"snowman", {0, 0, 0}}};
  for (const auto& [name, key] : figures) {
    SCOPED_TRACE(name);
    const Bmp& bmp = picture(name);
    ASSERT_TRUE(bmp.ok);
    int vanishing = 0;
    for (Rgb c : silhouette(bmp, key)) vanishing += std::max({c.r, c.g, c.b}) < 50;
    EXPECT_EQ(vanishing, 0);
  }
}

// The pixels for which `part` holds, and the share of them that lie in a
// 2 x 2 block of one colour, on the best of the four ways to lay such blocks.
struct Blocks {
  int counted = 0;
  double share = 0;
};

Blocks inTwoByTwoBlocks(const Bmp& bmp, const std::function<bool(int, int)>& part) {
  Blocks best;
  for (int ox = 0; ox < 2; ++ox)
    for (int oy = 0; oy < 2; ++oy) {
      int counted = 0, inBlocks = 0;
      for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x) {
          if (!part(x, y)) continue;
          ++counted;
          const int bx = x - (x + ox) % 2, by = y - (y + oy) % 2;
          bool same = bx >= 0 && by >= 0 && bx + 1 < bmp.width && by + 1 < bmp.height;
          for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}})
            same = same && bmp.at(bx + dx, by + dy) == bmp.at(bx, by);
          inBlocks += same;
        }
      best.counted = counted;
      if (counted > 0) best.share = std::max(best.share, double(inBlocks) / counted);
    }
  return best;
}

TEST(Pictures, SnowmanAndLetteringAreDrawnInTwoByTwoBlocks) {
  const Bmp& snowman = picture("snowman");
  ASSERT_TRUE(snowman.ok);
  EXPECT_EQ(inTwoByTwoBlocks(snowman, [](int, int) { return true; }).share, 1.0);
  // The name's light faces on the title, well clear of the faint 1-pixel stars.
  const Bmp& title = picture("title");
  ASSERT_TRUE(title.ok);
  const Blocks name = inTwoByTwoBlocks(title, [&](int x, int y) {
    const Rgb c = title.at(x, y);
    return y >= 30 && y < 110 && std::min({c.r, c.g, c.b}) > 150;
  });
  EXPECT_EQ(name.share, 1.0);
  EXPECT_GT(name.counted, 4000);
  // The sign's black letters: every stroke two pixels thick, wherever it starts.
  const Bmp& sign = picture("sign post");
  ASSERT_TRUE(sign.ok);
  const Rgb ink{12, 12, 20};
  int inked = 0, oddRuns = 0;
  for (int y = 0; y < sign.height; ++y)
    for (int x = 0, run = 0; x <= sign.width; ++x) {
      if (x < sign.width && sign.at(x, y) == ink) {
        ++run, ++inked;
        continue;
      }
      oddRuns += run % 2, run = 0;
    }
  for (int x = 0; x < sign.width; ++x)
    for (int y = 0, run = 0; y <= sign.height; ++y) {
      if (y < sign.height && sign.at(x, y) == ink) {
        ++run;
        continue;
      }
      oddRuns += run % 2, run = 0;
    }
  EXPECT_GT(inked, 200) << "NORTH POLE is lettered";
  EXPECT_EQ(oddRuns, 0);
}

TEST(Pictures, EverySpriteIsDrawnInTwoByTwoBlocks) {
  for (const Picture& p : pictures) {
    if (!p.key || p.width > 64) continue;  // the sprites, not the scenery
    SCOPED_TRACE(p.name);
    const Bmp& bmp = picture(p.name);
    ASSERT_TRUE(bmp.ok);
    EXPECT_GE(inTwoByTwoBlocks(bmp, [&](int x, int y) { return bmp.at(x, y) != *p.key; }).share,
              0.95);
  }
}

TEST(Pictures, SkyStreakIsDrawnInTwoByTwoBlocks) {
  const Bmp& sky = picture("night sky");
  ASSERT_TRUE(sky.ok);
  // Pixels clearly lifted above the plain sky along the streak's line.
  auto lifted = [&](int x, int y) {
    if (x < 330) return false;
    const int centre = int(46 + (84 - 46) * (x + 0.5 - 330) / 310.0);
    return std::abs(y - centre) <= 4 &&
           brightness(sky.at(x, y)) > brightness(sky.at(x, centre + 8)) + 40;
  };
  const Blocks streak = inTwoByTwoBlocks(sky, lifted);
  EXPECT_GT(streak.counted, 400);
  EXPECT_GE(streak.share, 0.95);
}

TEST(Pictures, SignPostShowsTheHeapThatHitsAboveTheDrifts) {
  const Bmp& sign = picture("sign post");
  const Bmp& snow = picture("snow strip");
  ASSERT_TRUE(sign.ok && snow.ok);
  // The highest the drifts in front reach, in the sign post's own rows.
  const game::SceneTable scene = game::startSceneTable();
  int drift = snow.height;
  for (int x = 0; x < snow.width; ++x) drift = std::min(drift, edgeRow(snow, x, {255, 0, 0}));
  const int driftRow = scene[4].y + drift - scene[2].y;
  ASSERT_GT(driftRow, 8);
  ASSERT_LE(driftRow, sign.height);
  // A Santa is lost where the picture starts, so every column shows the heap
  // at least four rows above the highest drift, light against the dark behind.
  const Rgb key{239, 239, 255};
  int hidden = 0;
  for (int x = 0; x < sign.width; ++x)
    for (int y = driftRow - 4; y < driftRow; ++y)
      hidden += sign.at(x, y) == key || contrast(sign.at(x, y), {0, 0, 0}) < 3;
  EXPECT_EQ(hidden, 0) << "pixels of the heap's band that do not show, above row " << driftRow;
}

TEST(Pictures, SignLettersKeepACellOfBoardAllRound) {
  const Bmp& sign = picture("sign post");
  ASSERT_TRUE(sign.ok);
  const Rgb ink{12, 12, 20}, board{250, 250, 250};
  int inked = 0, crowded = 0;
  for (int y = 0; y < sign.height; ++y)
    for (int x = 0; x < sign.width; ++x) {
      if (sign.at(x, y) != ink) continue;
      ++inked;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const int nx = x + dx, ny = y + dy;
          const bool inside = nx >= 0 && ny >= 0 && nx < sign.width && ny < sign.height;
          crowded += !inside || (sign.at(nx, ny) != ink && sign.at(nx, ny) != board);
        }
    }
  EXPECT_GT(inked, 200);
  EXPECT_EQ(crowded, 0) << "pixels within two of a letter that are neither letter nor board";
}

TEST(Pictures, NoStarFallsInsideTheTitleNotice) {
  const Bmp& title = picture("title");
  ASSERT_TRUE(title.ok);
  // The notice's rows: the lowest rows of the picture that hold its ink.
  const Rgb noticeInk{150, 160, 182};
  int top = title.height, bottom = -1, left = title.width;
  for (int y = title.height - 40; y < title.height; ++y)
    for (int x = 0; x < title.width; ++x)
      if (title.at(x, y) == noticeInk)
        top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x);
  ASSERT_GE(bottom, top) << "the notice is there";
  // Around it every pixel is either its ink or the plain sky of its row.
  int strays = 0;
  for (int y = top - 3; y <= std::min(bottom + 3, title.height - 1); ++y) {
    const Rgb sky = title.at(title.width - 1, y);
    for (int x = left - 4; x < title.width; ++x)
      strays += title.at(x, y) != noticeInk && title.at(x, y) != sky;
  }
  EXPECT_EQ(strays, 0);
}

TEST(Pictures, IconIsSixteenColoursWithAMagentaBackground) {
  const Bmp icon = readBmp(embedded::snowmanIconBmp, embedded::snowmanIconBmpSize);
  ASSERT_TRUE(icon.ok);
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  ASSERT_EQ(icon.palette.size(), 16u);
  const std::vector<Rgb> vga{{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                             {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                             {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                             {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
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
  EXPECT_GT(clear, 32 * 32 / 3);
  EXPECT_GT(hat, 40);
}

}  // namespace
