#include "drawings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "lettering.h"

namespace pictures {

namespace {

constexpr double pi = std::numbers::pi;

double smoothstep(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// The four flat tones of lit snow, shadow to highlight.
struct Tones {
  Rgb shadow, cool, lit, highlight;
};
constexpr Tones snowTones{{124, 200, 222}, {190, 230, 242}, {242, 248, 252}, {255, 250, 222}};

// An ellipse of cells lit from the upper left in four flat tones, the way
// the pixel-art figures are shaded; cells outside the image are dropped.
void litEllipse(Image& img, double cx, double cy, double rx, double ry, const Tones& tones) {
  for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
    for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
      const double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
      if (nx * nx + ny * ny > 1) continue;
      const double nz = std::sqrt(1 - nx * nx - ny * ny),
                   light = -0.45 * nx - 0.55 * ny + 0.70 * nz;
      img.set(x, y,
              light < 0.2    ? tones.shadow
              : light < 0.55 ? tones.cool
              : light < 0.97 ? tones.lit
                             : tones.highlight);
    }
}

// A picture drawn a cell to a pixel, laid out in 2 x 2 blocks like the
// Santas; a picture of odd width keeps the left half of its last block.
Image inBlocks(const Image& cells, int width, int height) {
  Image out(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.set(x, y, cells.at(x / 2, y / 2));
  return out;
}

// Lays lettering over the image in one colour at (x, y), its ink's top-left corner.
void stamp(Image& img, const Lettering& text, int x, int y, Rgb colour) {
  for (int j = 0; j < text.height; ++j)
    for (int i = 0; i < text.width; ++i) img.blend(x + i, y + j, colour, text.at(i, j));
}

// The sky's colour before any star: deep blue, paler towards the warm glow
// of lights below the horizon.
Rgb skyAt(int x, int y, int h) {
  const double t = y / double(h - 1);
  const Rgb c = mix({6, 10, 38}, {22, 36, 92}, std::pow(t, 1.3));
  const double glow = std::exp(-(h - 1 - y) / 48.0) * (0.85 + 0.15 * std::sin(x / 70.0 + 1.0));
  return mix(c, {236, 124, 48}, glow * 0.9);
}

// A meteor falling to the right, in 2 x 2 blocks like the sprites: a pinkish
// tail from the middle of the sky that thickens and brightens towards a
// near-white head, kept inside the frame so it reads as a shooting star
// rather than a line cut off by the edge.
void drawMeteor(Image& img) {
  const double x0 = 330, y0 = 46, headX = 604, slope = (84.0 - 46.0) / (640.0 - 330.0);
  const Rgb tail{238, 128, 160}, hot{255, 214, 220}, head{255, 250, 244};
  auto block = [&](int bx, int by, Rgb c, double a) {
    img.fillRect(2 * bx, 2 * by, 2, 2, mix(skyAt(2 * bx, 2 * by, img.height()), c, a));
  };
  for (int bx = int(x0) / 2; bx < int(headX) / 2; ++bx) {
    const double x = 2 * bx + 1, t = (x - x0) / (headX - x0), yc = y0 + slope * (x - x0);
    const double strength = 0.95 * smoothstep(t * 1.15);
    const Rgb colour = mix(tail, hot, smoothstep((t - 0.75) / 0.25));
    const int by = int(yc) / 2;
    block(bx, by, colour, strength);
    // Over its last half the streak is two blocks thick, the second fainter.
    if (t > 0.5) block(bx, yc - 2 * by < 1 ? by - 1 : by + 1, colour, strength * 0.5);
  }
  // The head: a bright core of two by two blocks in a glow one block wide.
  const int hx = int(headX) / 2, hy = int(y0 + slope * (headX - x0)) / 2;
  for (int by = hy - 2; by <= hy + 1; ++by)
    for (int bx = hx - 1; bx <= hx + 2; ++bx) {
      const bool core = by >= hy - 1 && by <= hy && bx >= hx && bx <= hx + 1;
      const bool corner = (by == hy - 2 || by == hy + 1) && (bx == hx - 1 || bx == hx + 2);
      if (!corner) block(bx, by, core ? head : hot, core ? 1.0 : 0.55);
    }
}

// Capitals five cells high, a cell to each pixel of a picture drawn in
// blocks; only the letters the pictures need.
void blockText(Image& img, const std::string& text, int x, int y, Rgb ink) {
  static const std::map<char, std::vector<std::string>> glyphs{
      {'N', {"X..X", "XX.X", "X.XX", "X..X", "X..X"}}, {'O', {"XXX", "X.X", "X.X", "X.X", "XXX"}},
      {'R', {"XX.", "X.X", "XX.", "X.X", "X.X"}},      {'T', {"XXX", ".X.", ".X.", ".X.", ".X."}},
      {'H', {"X.X", "X.X", "XXX", "X.X", "X.X"}},      {'P', {"XX.", "X.X", "XX.", "X..", "X.."}},
      {'L', {"X..", "X..", "X..", "X..", "XXX"}},      {'E', {"XXX", "X..", "XX.", "X..", "XXX"}},
  };
  for (char c : text) {
    const std::vector<std::string>& rows = glyphs.at(c);
    for (size_t j = 0; j < rows.size(); ++j)
      for (size_t i = 0; i < rows[j].size(); ++i)
        if (rows[j][i] == 'X') img.set(x + int(i), y + int(j), ink);
    x += int(rows[0].size() + 1);
  }
}

// A string of coloured lights hanging in swags between (x0, y) and (x1, y),
// in 2 x 2 blocks: a dark green wire and three bulbs to a swag, each with a
// lit side and a faint glow.
void drawLights(Image& img, int x0, int x1, int y, int swags, double sag) {
  const Rgb wire{62, 86, 72};
  const Rgb bulbs[] = {
      {232, 52, 52}, {250, 200, 60}, {70, 196, 90}, {80, 150, 250}, {236, 110, 210}};
  const double span = double(x1 - x0) / swags;
  auto droop = [&](double x) {
    const double t = std::fmod(x - x0, span) / span;
    return y + sag * 4 * t * (1 - t);
  };
  for (int x = x0; x < x1; x += 2) img.fillRect(x, int(std::lround(droop(x) / 2)) * 2, 2, 2, wire);
  int n = 0;
  for (int s = 0; s < swags; ++s)
    for (double t : {0.2, 0.5, 0.8}) {
      const int bx = (int(x0 + (s + t) * span) / 2) * 2,
                by = int(std::lround(droop(bx) / 2)) * 2 + 2;
      const Rgb c = bulbs[n++ % 5];
      for (int j = -6; j < 14; j += 2)  // a faint glow around the bulb, in blocks too
        for (int i = -8; i < 14; i += 2) {
          const double d = std::hypot(i + 1 - 3, (j + 1 - 4) / 1.2);
          const double a = d < 6 ? 0.28 : d < 9 ? 0.12 : 0;
          for (int k = 0; k < 4; ++k) img.blend(bx + i + k % 2, by + j + k / 2, c, a);
        }
      img.fillRect(bx, by, 6, 8, c);
      img.fillRect(bx, by + 6, 2, 2, mix(c, {0, 0, 0}, 0.35));
      img.fillRect(bx + 4, by + 6, 2, 2, mix(c, {0, 0, 0}, 0.35));
      img.fillRect(bx, by, 2, 4, mix(c, {255, 255, 255}, 0.6));
      img.fillRect(bx, by - 2, 6, 2, Rgb{92, 100, 96});  // the cap on the wire
    }
}

}  // namespace

// Drawn on a 15 x 24 grid of 2 x 2 blocks, like the Santas, in a few flat tones.
Image drawSnowman() {
  Image img(15, 24, blackKey);
  litEllipse(img, 7.5, 18.3, 5.75, 5.75, snowTones);
  litEllipse(img, 7.5, 9.4, 4.2, 4.2, snowTones);
  const Rgb coal{44, 44, 58}, carrot{232, 84, 28}, carrotTip{200, 44, 24};
  img.set(6, 7, coal);  // eyes
  img.set(9, 7, coal);
  img.set(8, 9, carrot);  // the carrot, pointing right
  img.set(9, 9, carrot);
  img.set(10, 9, carrotTip);
  for (auto [x, y] : {std::pair{5, 10}, {6, 11}, {7, 11}, {8, 11}, {9, 10}})
    img.set(x, y, coal);                           // a smile
  for (int y : {15, 18, 21}) img.set(7, y, coal);  // buttons
  // Top hat in the two darkest greys (black is the key), with a lighter rim
  // so it keeps its shape against the black mountains.
  const Rgb hat{32, 32, 32}, hatLight{51, 51, 51}, rim{104, 106, 122}, band{190, 30, 44};
  img.fillRect(4, 0, 7, 5, hat);
  img.fillRect(5, 1, 1, 2, hatLight);
  img.fillRect(4, 3, 7, 1, band);
  img.fillRect(5, 0, 5, 1, rim);  // the crown's top edge, its corners rounded off
  img.set(4, 0, blackKey);
  img.set(10, 0, blackKey);
  for (int y : {1, 2, 4}) {
    img.set(4, y, rim);
    img.set(10, y, rim);
  }
  img.fillRect(2, 5, 11, 1, hatLight);  // the brim
  img.set(2, 5, rim);
  img.set(12, 5, rim);
  return inBlocks(img, 30, 48);
}

// Drawn on a 26 x 48 grid of 2 x 2 blocks; the picture's 51 columns show
// the left half of the last one. A Santa is lost as soon as he touches the
// picture's left edge, so the heap of snow at the foot spans all of it and
// stands well above the drifts, where a player can see it coming.
Image drawSignPost() {
  Image img(26, 48, signKey);
  // The striped pole, lit from the left.
  for (int y = 5; y < 44; ++y)
    for (int x = 11; x <= 13; ++x) {
      const Rgb c = ((x + y) / 2) % 2 ? Rgb{206, 28, 40} : Rgb{250, 250, 250};
      img.set(x, y,
              x == 11   ? mix(c, {255, 255, 255}, 0.3)
              : x == 13 ? mix(c, {60, 40, 60}, 0.35)
                        : c);
    }
  litEllipse(img, 12.5, 3, 3, 3,
             {{96, 140, 210}, {160, 200, 244}, {214, 232, 252}, {246, 250, 255}});
  // The board, pointing right, shaded along its underside; a cell of board
  // all round the letters.
  const Rgb board{250, 250, 250}, underside{200, 206, 224};
  for (int y = 6; y <= 19; ++y) {
    const int fromTip = int(std::abs(y - 12.5) - 0.5);  // rows from the tip's two, 0 to 6
    const int right = 24 - (fromTip + 1) / 2;
    for (int x = 0; x <= right; ++x)
      img.set(x, y, y == 19 || (x == right && y > 12) ? underside : board);
  }
  const Rgb ink{12, 12, 20};
  blockText(img, "NORTH", 1, 7, ink);
  blockText(img, "POLE", 3, 13, ink);
  litEllipse(img, 12.75, 47, 17, 12, snowTones);  // the heap
  return inBlocks(img, 51, 96);
}

Image drawSnowStrip() {
  constexpr int w = 735, h = 33;
  Image img(w, h, redKey);
  // The top edge: gentle drifts that flatten out towards the ends, where a
  // neighbouring copy meets this one (row 27 at the left, 26 at the right).
  auto surface = [](double x) {
    double e = 19.5 + 3.6 * std::sin(2 * pi * x / 245.0 + 0.7) +
               2.2 * std::sin(2 * pi * x / 97.0 + 2.1) + 0.9 * std::sin(2 * pi * x / 37.0 + 0.3);
    e = 27 + (e - 27) * smoothstep(x / 70.0);
    return 26 + (e - 26) * smoothstep((w - 1 - x) / 70.0);
  };
  Random rnd(10);
  for (int x = 0; x < w; ++x) {
    const int top = x == 0       ? 27
                    : x == w - 1 ? 26
                                 : std::clamp(int(std::lround(surface(x))), 13, 28);
    const double slope = surface(x + 1) - surface(x - 1);  // > 0: the surface falls to the right
    const double drift = surface(x) + 6 + 2.5 * std::sin(x / 31.0 + 1) + 1.5 * std::sin(x / 13.0);
    for (int y = top; y < h; ++y) {
      const double depth = y - surface(x);
      Rgb c = mix({252, 253, 255}, {220, 228, 240}, smoothstep(depth / 12));
      c = mix(c, {190, 202, 224},
              std::clamp(slope * 0.9, 0.0, 0.6) * std::exp(-depth / 5));  // slopes facing away
      c = mix(c, {204, 214, 232}, 0.5 * smoothstep(y - drift));           // the drift behind
      c = mix(c, {170, 184, 212}, 0.7 * smoothstep((y - 24) / 9.0));      // depth at the foot
      img.set(x, y, c);
    }
    img.set(x, top, {255, 255, 255});
  }
  for (int i = 0; i < 140; ++i) {  // glints
    const int x = 1 + rnd.below(w - 2);
    int top = 0;
    while (img.at(x, top) == redKey) ++top;
    img.set(x, top + 1 + rnd.below(h - top - 1), {255, 255, 255});
  }
  return img;
}

Image drawNightSky() {
  const int w = 640, h = 277;
  Image img(w, h);
  Random rnd(11);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.set(x, y, skyAt(x, y, h));
  // Stars, thinning out towards the glow.
  for (int i = 0; i < 520; ++i) {
    const int x = rnd.below(w);
    const int y = int(std::pow(rnd.uniform(0, 1), 1.6) * 230);
    const double bright = 0.25 + 0.75 * std::pow(rnd.uniform(0, 1), 3);
    const Rgb tint = rnd.below(4) == 0   ? Rgb{255, 236, 200}
                     : rnd.below(3) == 0 ? Rgb{200, 220, 255}
                                         : Rgb{255, 255, 255};
    img.blend(x, y, tint, bright);
    if (bright > 0.8) {
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        img.blend(x + dx, y + dy, tint, bright * 0.45);
    }
  }
  drawMeteor(img);
  return img;
}

Image drawMountains() {
  const int w = 650, h = 100;
  Image img(w, h, redKey);
  // Peaks joined by jagged slopes: midpoint displacement between fixed points.
  const std::vector<std::pair<int, double>> peaks{
      {0, 75},   {55, 58},  {95, 66},  {170, 24}, {225, 44}, {262, 36}, {300, 52},
      {360, 12}, {410, 38}, {455, 30}, {500, 55}, {560, 28}, {600, 34}, {649, 20}};
  std::vector<double> ridge(w);
  Random rnd(12);
  for (size_t p = 0; p + 1 < peaks.size(); ++p) {
    const int a = peaks[p].first, b = peaks[p + 1].first;
    std::vector<double> seg(size_t(b - a + 1));
    seg.front() = peaks[p].second;
    seg.back() = peaks[p + 1].second;
    for (int step = (b - a); step > 1; step /= 2)
      for (int i = 0; i + step <= b - a; i += step) {
        const int m = i + step / 2;
        if (m == i) continue;
        seg[size_t(m)] = (seg[size_t(i)] + seg[size_t(i + step)]) / 2 +
                         rnd.uniform(-0.18, 0.18) * step;
        // Fill any gaps the halving left by straight lines.
        for (int k = i + 1; k < m; ++k)
          seg[size_t(k)] = seg[size_t(i)] + (seg[size_t(m)] - seg[size_t(i)]) * (k - i) / (m - i);
        for (int k = m + 1; k < i + step; ++k)
          seg[size_t(k)] = seg[size_t(m)] +
                           (seg[size_t(i + step)] - seg[size_t(m)]) * (k - m) / (i + step - m);
      }
    for (int i = 0; i <= b - a; ++i) ridge[size_t(a + i)] = seg[size_t(i)];
  }
  const Rgb black{0, 0, 0};
  for (int x = 0; x < w; ++x) {
    const int top = std::clamp(int(std::lround(ridge[size_t(x)])), 2, h - 1);
    img.fillRect(x, top, 1, h - top, black);
  }
  // Fir trees along the slopes, kept away from the borders so the ends stay exact.
  const int treeXs[] = {38, 46, 120, 131, 138, 240, 252, 318, 330, 470, 482, 520, 540, 618};
  for (int tx : treeXs) {
    const double base = ridge[size_t(tx)] + 3;
    const double height = 10 + rnd.below(9);
    const double half = height * 0.32;
    for (int tier = 0; tier < 3; ++tier) {
      const double top = base - height + tier * height * 0.25;
      const double bottom = top + height * 0.5;
      const double spread = half * (0.6 + 0.2 * tier);
      img.fillPolygon({{tx + 0.5, top}, {tx + 0.5 + spread, bottom}, {tx + 0.5 - spread, bottom}},
                      black);
    }
    img.fillRect(tx, int(base - height * 0.25), 1, int(height * 0.25) + 2, black);
  }
  return img;
}

Image drawTitle() {
  const int w = 640, h = 400;
  Image img(w, h);
  Random rnd(14);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.set(x, y, mix({20, 26, 42}, {52, 60, 80}, std::pow(y / double(h - 1), 1.4)));
  // The notice at the bottom right, in crisp pixels; no star may fall into its line.
  const Lettering notice =
      letter(sansFace, 11, "Yuletrain 1.0 - a Christmas game, free to play and share", 0, true);
  const int noticeX = w - 8 - notice.width, noticeY = h - 8 - notice.height;
  auto inNoticeLine = [&](int x, int y) {
    return x >= noticeX - 6 && x < noticeX + notice.width + 6 && y >= noticeY - 5 &&
           y < noticeY + notice.height + 5;
  };
  for (int i = 0; i < 300; ++i) {  // faint stars
    const int x = rnd.below(w), y = rnd.below(h);
    const double a = 0.15 + 0.35 * std::pow(rnd.uniform(0, 1), 2);
    if (!inNoticeLine(x, y)) img.blend(x, y, {220, 226, 240}, a);
  }
  for (int i = 0; i < 14; ++i) {  // a few that twinkle
    const int x = rnd.below(w), y = 110 + rnd.below(h - 130);
    if (inNoticeLine(x, y)) continue;
    img.blend(x, y, {236, 240, 255}, 0.55);
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
      img.blend(x + dx, y + dy, {236, 240, 255}, 0.22);
  }
  // YULETRAIN: light grey capitals in 2 x 2 blocks, like the Santas, with a
  // dark edge, a shadow and frost along the tops.
  const Lettering name = letter(boldFace, 38, "YULETRAIN", 1, true);
  const int nx = w - 16 - 2 * name.width, ny = 30;
  auto ink = [&](int x, int y) { return name.at(x, y) > 0.5; };
  auto nearInk = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (ink(x + dx, y + dy)) return true;
    return false;
  };
  for (int y = -2; y < name.height + 4; ++y)
    for (int x = -2; x < name.width + 4; ++x) {
      const int px = nx + 2 * x, py = ny + 2 * y;
      auto block = [&](Rgb c, double a) {
        for (int j = 0; j < 2; ++j)
          for (int i = 0; i < 2; ++i) img.blend(px + i, py + j, c, a);
      };
      if (ink(x, y)) {
        const double t = y / double(name.height - 1);
        block(ink(x, y - 1) ? mix({240, 243, 250}, {166, 174, 194}, t) : Rgb{255, 255, 255}, 1);
      } else if (nearInk(x, y)) {
        block({14, 18, 28}, 1);
      } else if (nearInk(x - 2, y - 2)) {
        block({8, 10, 18}, 0.5);
      }
    }
  drawLights(img, 0, w, 0, 5, 12);
  stamp(img, notice, noticeX, noticeY, {150, 160, 182});
  return img;
}

}  // namespace pictures
