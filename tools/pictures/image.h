// A plain RGB canvas for drawing the game's pictures, and the files it turns into.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pictures {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// Linear mix: t = 0 gives a, t = 1 gives b.
Rgb mix(Rgb a, Rgb b, double t);

class Image {
 public:
  Image(int width, int height, Rgb fill = {});

  int width() const { return width_; }
  int height() const { return height_; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  Rgb at(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
  // Writes outside the canvas are dropped, so drawings may run off the edge.
  void set(int x, int y, Rgb c) {
    if (inside(x, y)) pixels_[size_t(y) * size_t(width_) + size_t(x)] = c;
  }
  // Lays c over the pixel with weight a (0..1).
  void blend(int x, int y, Rgb c, double a);
  void fillRect(int x, int y, int w, int h, Rgb c);
  void fillPolygon(const std::vector<std::pair<double, double>>& points, Rgb c);
  // Paints every pixel whose centre lies inside the polygon with paint(x, y).
  void fillPolygon(const std::vector<std::pair<double, double>>& points,
                   const std::function<Rgb(int, int)>& paint);
  Image mirrored() const;
  Image scaledNearest(int width, int height) const;

 private:
  int width_, height_;
  std::vector<Rgb> pixels_;
};

// 8-bit BMP: 40-byte info header, 256-entry palette, no compression,
// bottom-up rows, pixels at offset 1078. When `key` is given it keeps palette
// entry 0 for itself and no other pixel is mapped onto it. More than 255 other
// colours are reduced by median cut.
std::vector<uint8_t> encodeBmp8(const Image& image, const Rgb* key);

// 4-bit BMP with the 16 standard Windows colours; every pixel must be one of them.
std::vector<uint8_t> encodeBmp4Vga(const Image& image);
const std::vector<Rgb>& vgaPalette();

// RGBA PNG (stored deflate blocks); pixels of colour `transparent` get alpha 0.
std::vector<uint8_t> encodePng(const Image& image, Rgb transparent);

// A Windows icon holding the picture at each size (scaled nearest; each at
// most 256): 32-bit pictures with their mask up to 128, a PNG for 256, as
// Windows itself keeps them. Pixels of colour `transparent` are clear.
std::vector<uint8_t> encodeIco(const Image& image, Rgb transparent, const std::vector<int>& sizes);

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace pictures
