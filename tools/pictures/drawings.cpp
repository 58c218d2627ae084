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

// A lit ball: cool shadow at the lower right, warm light at the upper left.
Rgb snowShade(double nx, double ny, Rgb shadow, Rgb mid, Rgb light) {
  const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
  const double d = (-0.45 * nx - 0.55 * ny + 0.70 * nz);
  return d < 0.55 ? mix(shadow, mid, smoothstep((d + 0.1) / 0.65)) : mix(mid, light, smoothstep((d - 0.55) / 0.4));
}

void shadedBall(Image& img, double cx, double cy, double r, Rgb shadow, Rgb mid, Rgb light) {
  for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
    for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
      const double nx = (x + 0.5 - cx) / r, ny = (y + 0.5 - cy) / r;
      if (nx * nx + ny * ny <= 1) img.set(x, y, snowShade(nx, ny, shadow, mid, light));
    }
}

// Lays lettering over the image in one colour at (x, y), its ink's top-left corner.
void stamp(Image& img, const Lettering& text, int x, int y, Rgb colour) {
  for (int j = 0; j < text.height; ++j)
    for (int i = 0; i < text.width; ++i) img.blend(x + i, y + j, colour, text.at(i, j));
}

// A meteor falling to the right: a pinkish tail from the middle of the sky that
// widens and brightens towards a near-white head, kept inside the frame so it
// reads as a shooting star rather than a line cut off by the edge.
void drawMeteor(Image& img) {
  const double x0 = 330, y0 = 46, headX = 604, slope = (84.0 - 46.0) / (640.0 - 330.0);
  const Rgb tail{238, 128, 160}, hot{255, 214, 220}, head{255, 250, 244};
  for (int x = int(x0); x <= int(headX) + 4; ++x) {
    const double t = std::min((x + 0.5 - x0) / (headX - x0), 1.0), yc = y0 + slope * (x + 0.5 - x0);
    const double width = 0.35 + 0.95 * t * t;                  // half-width in pixels
    const double strength = 0.95 * smoothstep(t * 1.15);
    const Rgb colour = mix(tail, hot, smoothstep((t - 0.75) / 0.25));
    for (int y = int(yc) - 4; y <= int(yc) + 4; ++y) {
      const double d = (y + 0.5 - yc) / width;
      const double beyondHead = std::max(0.0, x + 0.5 - headX) / 1.6;
      img.blend(x, y, colour, strength * std::exp(-d * d - beyondHead * beyondHead));
    }
  }
  // The head: a small bright core with a soft glow.
  const double hy = y0 + slope * (headX - x0);
  for (int y = int(hy) - 4; y <= int(hy) + 4; ++y)
    for (int x = int(headX) - 4; x <= int(headX) + 4; ++x) {
      const double dx = x + 0.5 - headX, dy = y + 0.5 - hy, r2 = dx * dx + dy * dy;
      img.blend(x, y, hot, 0.75 * std::exp(-r2 / 7.0));
      img.blend(x, y, head, std::exp(-r2 / 1.6));
    }
}

// Capitals five blocks high in 2 x 2 blocks, the same pixel size as the
// Santas; only the letters the pictures need.
void blockText(Image& img, const std::string& text, int x, int y, Rgb ink) {
  static const std::map<char, std::vector<std::string>> glyphs{
      {'N', {"X..X", "XX.X", "X.XX", "X..X", "X..X"}},
      {'O', {"XXX", "X.X", "X.X", "X.X", "XXX"}},
      {'R', {"XX.", "X.X", "XX.", "X.X", "X.X"}},
      {'T', {"XXX", ".X.", ".X.", ".X.", ".X."}},
      {'H', {"X.X", "X.X", "XXX", "X.X", "X.X"}},
      {'P', {"XX.", "X.X", "XX.", "X..", "X.."}},
      {'L', {"X..", "X..", "X..", "X..", "XXX"}},
      {'E', {"XXX", "X..", "XX.", "X..", "XXX"}},
  };
  for (char c : text) {
    const std::vector<std::string>& rows = glyphs.at(c);
    for (size_t j = 0; j < rows.size(); ++j)
      for (size_t i = 0; i < rows[j].size(); ++i)
        if (rows[j][i] == 'X') img.fillRect(x + 2 * int(i), y + 2 * int(j), 2, 2, ink);
    x += 2 * int(rows[0].size() + 1);
  }
}

// A string of coloured lights hanging in swags between (x0, y) and (x1, y),
// in 2 x 2 blocks: a dark green wire and three bulbs to a swag, each with a
// lit side and a faint glow.
void drawLights(Image& img, int x0, int x1, int y, int swags, double sag) {
  const Rgb wire{62, 86, 72};
  const Rgb bulbs[] = {{232, 52, 52}, {250, 200, 60}, {70, 196, 90}, {80, 150, 250}, {236, 110, 210}};
  const double span = double(x1 - x0) / swags;
  auto droop = [&](double x) {
    const double t = std::fmod(x - x0, span) / span;
    return y + sag * 4 * t * (1 - t);
  };
  for (int x = x0; x < x1; x += 2) img.fillRect(x, int(std::lround(droop(x) / 2)) * 2, 2, 2, wire);
  int n = 0;
  for (int s = 0; s < swags; ++s)
    for (double t : {0.2, 0.5, 0.8}) {
      const int bx = (int(x0 + (s + t) * span) / 2) * 2, by = int(std::lround(droop(bx) / 2)) * 2 + 2;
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

Image drawLog() {
  Image img(32, 16, logKey);
  Random rnd(3);
  const Rgb barkLight{156, 100, 52}, barkDark{78, 46, 22}, groove{60, 34, 16};
  // The bark, rounded off at the far end.
  for (int y = 3; y < 16; ++y)
    for (int x = 5; x < 32; ++x) {
      const double v = (y - 3) / 12.0;
      const double fx = (x + 0.5 - 29.0) / 3.0, fy = (y + 0.5 - 9.5) / 6.5;
      if (x >= 29 && fx * fx + fy * fy > 1) continue;
      img.set(x, y, mix(barkLight, barkDark, v * v * 0.9 + 0.1));
    }
  for (int i = 0; i < 9; ++i) {  // grooves in the bark
    const int y = 4 + rnd.below(11), x = 8 + rnd.below(16), len = 3 + rnd.below(6);
    for (int k = 0; k < len && x + k < 30; ++k) img.set(x + k, y, groove);
  }
  // The sawn end, a ring to each pixel out from the heart: heart, pale wood,
  // a dark growth ring, a fainter one, and the bark around it.
  const double cx = 5.5, cy = 9.5, rx = 4.6, ry = 6.5;
  const Rgb barkRim{96, 58, 28}, wood{238, 202, 148}, ring{160, 104, 54}, faint{204, 156, 98}, heart{120, 72, 34};
  for (int y = 2; y < 16; ++y)
    for (int x = 0; x < 11; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      const double r = std::sqrt(dx * dx + dy * dy);
      if (r > 1) continue;
      img.set(x, y, r > 0.8 ? barkRim : r > 0.6 && r <= 0.72 ? faint : r > 0.36 && r <= 0.52 ? ring : r <= 0.2 ? heart : wood);
    }
  // A little snow along the top.
  for (int x = 8; x < 29; ++x) {
    const int depth = 1 + (x % 7 < 4 ? 1 : 0) - (x < 10 || x > 26 ? 1 : 0);
    for (int k = 0; k <= depth; ++k) img.set(x, 2 + k, k == 0 ? Rgb{252, 252, 255} : Rgb{214, 226, 240});
  }
  return img;
}

// Drawn on a 15 x 24 grid of 2 x 2 blocks, like the Santas, in a few flat tones.
Image drawSnowman() {
  Image img(15, 24, blackKey);
  const Rgb shadow{124, 200, 222}, cool{190, 230, 242}, white{242, 248, 252}, warm{255, 250, 222};
  auto ball = [&](double cx, double cy, double r) {
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const double nx = (x + 0.5 - cx) / r, ny = (y + 0.5 - cy) / r;
        if (nx * nx + ny * ny > 1) continue;
        const double nz = std::sqrt(1 - nx * nx - ny * ny), light = -0.45 * nx - 0.55 * ny + 0.70 * nz;
        img.set(x, y, light < 0.2 ? shadow : light < 0.55 ? cool : light < 0.97 ? white : warm);
      }
  };
  ball(7.5, 18.3, 5.75);
  ball(7.5, 9.4, 4.2);
  const Rgb coal{44, 44, 58}, carrot{232, 84, 28}, carrotTip{200, 44, 24};
  img.set(6, 7, coal);  // eyes
  img.set(9, 7, coal);
  img.set(8, 9, carrot);  // the carrot, pointing right
  img.set(9, 9, carrot);
  img.set(10, 9, carrotTip);
  for (auto [x, y] : {std::pair{5, 10}, {6, 11}, {7, 11}, {8, 11}, {9, 10}}) img.set(x, y, coal);  // a smile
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
  return img.scaledNearest(30, 48);
}

Image drawSignPost() {
  Image img(51, 96, signKey);
  // The striped pole.
  for (int y = 10; y < 92; ++y)
    for (int x = 22; x < 29; ++x) {
      const bool red = ((x + y) / 4) % 2 == 0;
      Rgb c = red ? Rgb{206, 28, 40} : Rgb{250, 250, 250};
      if (x == 22 || x == 28) c = mix(c, {60, 40, 60}, 0.35);
      if (x == 23) c = mix(c, {255, 255, 255}, 0.4);
      img.set(x, y, c);
    }
  shadedBall(img, 25.5, 6, 5.6, {96, 140, 210}, {160, 200, 244}, {232, 244, 255});
  // The arrow-shaped sign pointing right, with a dark rim, lettered in blocks.
  img.fillPolygon({{0, 13}, {41, 13}, {50, 28}, {41, 43}, {0, 43}}, Rgb{64, 64, 84});
  img.fillPolygon({{1, 14}, {40.4, 14}, {48.8, 28}, {40.4, 42}, {1, 42}}, Rgb{252, 252, 252});
  const Rgb ink{12, 12, 20};
  blockText(img, "NORTH", 2, 16, ink);
  blockText(img, "POLE", 7, 30, ink);
  // A heap of snow at its foot.
  for (int y = 83; y < 96; ++y)
    for (int x = 3; x < 48; ++x) {
      const double nx = (x + 0.5 - 25.5) / 22.0, ny = (y + 0.5 - 96.0) / 12.5;
      if (nx * nx + ny * ny <= 1) img.set(x, y, snowShade(nx, ny * 0.8, {170, 196, 226}, {236, 242, 250}, {255, 255, 255}));
    }
  return img;
}

Image drawPresent() {
  Image img(32, 32, blackKey);
  auto paper = [](Rgb a, Rgb b) { return [a, b](int x, int y) { return (x + y) % 2 ? a : b; }; };
  // Front, side and top faces; the top is lightest.
  img.fillPolygon({{1, 13}, {22, 13}, {22, 32}, {1, 32}}, paper({44, 184, 180}, {32, 160, 160}));
  img.fillPolygon({{22, 13}, {31, 5}, {31, 24}, {22, 32}}, paper({26, 128, 132}, {20, 108, 114}));
  img.fillPolygon({{1, 13}, {10, 5}, {31, 5}, {22, 13}}, paper({96, 232, 220}, {70, 212, 204}));
  const Rgb ribbon{224, 36, 168}, ribbonDark{160, 20, 120}, ribbonLight{255, 120, 220};
  img.fillRect(10, 13, 3, 19, ribbon);  // down the front
  img.fillRect(12, 13, 1, 19, ribbonDark);
  // Down the side, straight, from where the ribbon across the top meets its edge.
  img.fillPolygon({{25.2, 10.2}, {27.8, 7.9}, {27.8, 26.9}, {25.2, 29.2}}, ribbonDark);
  img.drawLine(11.5, 13, 20.5, 5, 2.8, ribbon);          // across the top, both ways
  img.drawLine(5.5, 9, 26.5, 9, 2.6, ribbonLight);
  // The bow: two loops and a knot.
  img.fillEllipse(12, 5, 4.2, 3, ribbon);
  img.fillEllipse(21.5, 5, 4.2, 3, ribbon);
  img.fillEllipse(12.3, 5, 1.8, 1.1, ribbonDark);
  img.fillEllipse(21.2, 5, 1.8, 1.1, ribbonDark);
  img.fillEllipse(16.8, 7.2, 2, 1.8, ribbonLight);
  img.drawLine(15.5, 8.5, 12.5, 12, 1.6, ribbon);  // tails
  img.drawLine(18, 8.5, 21, 11.5, 1.6, ribbon);
  return img;
}

Image drawSnowStrip() {
  constexpr int w = 735, h = 33;
  Image img(w, h, redKey);
  // The top edge: gentle drifts that flatten out towards the ends, where a
  // neighbouring copy meets this one (row 27 at the left, 26 at the right).
  auto surface = [](double x) {
    double e = 19.5 + 3.6 * std::sin(2 * pi * x / 245.0 + 0.7) + 2.2 * std::sin(2 * pi * x / 97.0 + 2.1) +
               0.9 * std::sin(2 * pi * x / 37.0 + 0.3);
    e = 27 + (e - 27) * smoothstep(x / 70.0);
    return 26 + (e - 26) * smoothstep((w - 1 - x) / 70.0);
  };
  Random rnd(10);
  for (int x = 0; x < w; ++x) {
    const int top = x == 0 ? 27 : x == w - 1 ? 26 : std::clamp(int(std::lround(surface(x))), 13, 28);
    const double slope = surface(x + 1) - surface(x - 1);  // > 0: the surface falls to the right
    const double drift = surface(x) + 6 + 2.5 * std::sin(x / 31.0 + 1) + 1.5 * std::sin(x / 13.0);
    for (int y = top; y < h; ++y) {
      const double depth = y - surface(x);
      Rgb c = mix({252, 253, 255}, {220, 228, 240}, smoothstep(depth / 12));
      c = mix(c, {190, 202, 224}, std::clamp(slope * 0.9, 0.0, 0.6) * std::exp(-depth / 5));  // slopes facing away
      c = mix(c, {204, 214, 232}, 0.5 * smoothstep(y - drift));                               // the drift behind
      c = mix(c, {170, 184, 212}, 0.7 * smoothstep((y - 24) / 9.0));                          // depth at the foot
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
    for (int x = 0; x < w; ++x) {
      const double t = y / double(h - 1);
      Rgb c = mix({6, 10, 38}, {22, 36, 92}, std::pow(t, 1.3));
      const double glow = std::exp(-(h - 1 - y) / 48.0) * (0.85 + 0.15 * std::sin(x / 70.0 + 1.0));
      c = mix(c, {236, 124, 48}, glow * 0.9);
      img.set(x, y, c);
    }
  drawMeteor(img);
  // Stars, thinning out towards the glow.
  for (int i = 0; i < 520; ++i) {
    const int x = rnd.below(w);
    const int y = int(std::pow(rnd.uniform(0, 1), 1.6) * 230);
    const double bright = 0.25 + 0.75 * std::pow(rnd.uniform(0, 1), 3);
    const Rgb tint = rnd.below(4) == 0 ? Rgb{255, 236, 200} : rnd.below(3) == 0 ? Rgb{200, 220, 255} : Rgb{255, 255, 255};
    img.blend(x, y, tint, bright);
    if (bright > 0.8) {
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) img.blend(x + dx, y + dy, tint, bright * 0.45);
    }
  }
  return img;
}

Image drawMountains() {
  const int w = 650, h = 100;
  Image img(w, h, redKey);
  // Peaks joined by jagged slopes: midpoint displacement between fixed points.
  const std::vector<std::pair<int, double>> peaks{{0, 75},   {55, 58},  {95, 66},  {170, 24}, {225, 44}, {262, 36},
                                                  {300, 52}, {360, 12}, {410, 38}, {455, 30}, {500, 55}, {560, 28},
                                                  {600, 34}, {649, 20}};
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
        seg[size_t(m)] = (seg[size_t(i)] + seg[size_t(i + step)]) / 2 + rnd.uniform(-0.18, 0.18) * step;
        // Fill any gaps the halving left by straight lines.
        for (int k = i + 1; k < m; ++k) seg[size_t(k)] = seg[size_t(i)] + (seg[size_t(m)] - seg[size_t(i)]) * (k - i) / (m - i);
        for (int k = m + 1; k < i + step; ++k)
          seg[size_t(k)] = seg[size_t(m)] + (seg[size_t(i + step)] - seg[size_t(m)]) * (k - m) / (i + step - m);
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
      img.fillPolygon({{tx + 0.5, top}, {tx + 0.5 + spread, bottom}, {tx + 0.5 - spread, bottom}}, black);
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
    for (int x = 0; x < w; ++x) img.set(x, y, mix({20, 26, 42}, {52, 60, 80}, std::pow(y / double(h - 1), 1.4)));
  // The notice at the bottom right, in crisp pixels; no star may fall into its line.
  const Lettering notice = letter(sansFace, 11, "Yuletrain 1.0 - a Christmas game, free to play and share", 0, true);
  const int noticeX = w - 8 - notice.width, noticeY = h - 8 - notice.height;
  auto inNoticeLine = [&](int x, int y) {
    return x >= noticeX - 6 && x < noticeX + notice.width + 6 && y >= noticeY - 5 && y < noticeY + notice.height + 5;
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
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) img.blend(x + dx, y + dy, {236, 240, 255}, 0.22);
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
