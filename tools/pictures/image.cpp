/*
 * Holds the pixel operations of Image and turns images into file bytes: 8-bit BMP with a palette,
 * 4-bit BMP in the fixed 16-colour palette, PNG, and ICO. The 8-bit encoder counts the colours and
 * either keeps them all or reduces them by median cut, reserving palette index 0 for a key colour
 * when one is given. ICO entries reuse the PNG encoder at 256 pixels and a Windows bitmap with a
 * 1-bit mask below that. All multi-byte BMP and ICO fields are written little-endian, PNG fields
 * big-endian.
 */
#include "image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <stdexcept>

#include <zlib.h>

namespace pictures {

// t is clamped to 0..1 and each channel rounded; for example mixing a channel of 0 with 200 at t
// 0.25 gives 50, and y - x is computed in int, so falling channels work too.
Rgb mix(Rgb a, Rgb b, double t) {
  auto m = [t](uint8_t x, uint8_t y) {
    return uint8_t(std::lround(x + (y - x) * std::clamp(t, 0.0, 1.0)));
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

Image::Image(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), fill) {}

// Points outside the image are ignored rather than passed to set.
void Image::blend(int x, int y, Rgb c, double a) {
  if (inside(x, y)) set(x, y, mix(at(x, y), c, a));
}

void Image::fillRect(int x, int y, int w, int h, Rgb c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) set(i, j, c);
}

void Image::fillPolygon(const std::vector<std::pair<double, double>>& points, Rgb c) {
  fillPolygon(points, [c](int, int) { return c; });
}

void Image::fillPolygon(const std::vector<std::pair<double, double>>& points,
                        const std::function<Rgb(int, int)>& paint) {
  for (int y = 0; y < height_; ++y) {
    const double py = y + 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i < points.size(); ++i) {
      const auto [ax, ay] = points[i];
      const auto [bx, by] = points[(i + 1) % points.size()];
      if ((ay <= py) != (by <= py)) xs.push_back(ax + (py - ay) * (bx - ax) / (by - ay));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      for (int x = int(std::ceil(xs[i] - 0.5)); x + 0.5 < xs[i + 1]; ++x) set(x, y, paint(x, y));
  }
}

Image Image::mirrored() const {
  Image out(width_, height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.set(width_ - 1 - x, y, at(x, y));
  return out;
}

// Each output pixel takes the source pixel at the integer-scaled position: scaling 48 wide to 16,
// x 5 reads source x 15; scaling 16 to 32, x 5 reads source x 2.
Image Image::scaledNearest(int width, int height) const {
  Image out(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.set(x, y, at(x * width_ / width, y * height_ / height));
  return out;
}

namespace {

// Low byte first, as BMP and ICO fields are little-endian.
void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x);
  put16(v, x >> 16);
}
// High byte first, as PNG lengths and CRCs are big-endian.
void put32be(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 3; i >= 0; --i) v.push_back(uint8_t(x >> (8 * i)));
}

// Packs a colour as 0xRRGGBB so it can key the maps.
uint32_t packed(Rgb c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

// Squared distance weighted 3, 4 and 2 for red, green and blue, so green differences count most.
int distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

struct Count {
  Rgb colour;
  uint64_t n;
};

// Median cut: split the box with the widest channel at its weighted median
// until there are `wanted` boxes; each box gives its weighted mean.
std::vector<Rgb> medianCut(std::vector<Count> colours, size_t wanted) {
  // A box is a half-open range of the colours vector; sorting only inside a box keeps every box
  // contiguous.
  struct Box {
    size_t begin, end;
  };
  auto channel = [](Rgb c, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; };
  auto widest = [&](const Box& b, int& which) {
    int best = -1;
    for (int k = 0; k < 3; ++k) {
      int lo = 255, hi = 0;
      for (size_t i = b.begin; i < b.end; ++i) {
        lo = std::min<int>(lo, channel(colours[i].colour, k));
        hi = std::max<int>(hi, channel(colours[i].colour, k));
      }
      if (hi - lo > best) best = hi - lo, which = k;
    }
    return best;
  };
  std::vector<Box> boxes{{0, colours.size()}};
  while (boxes.size() < wanted) {
    size_t pick = boxes.size();
    int which = 0;
    double bestScore = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      // A box needs at least two colours to split; the score favours wide, heavily used boxes,
      // range times the square root of the pixel count.
      if (boxes[i].end - boxes[i].begin < 2) continue;
      int k = 0;
      const int range = widest(boxes[i], k);
      uint64_t population = 0;
      for (size_t j = boxes[i].begin; j < boxes[i].end; ++j) population += colours[j].n;
      const double score = range * std::sqrt(double(population));
      if (range > 0 && score > bestScore) bestScore = score, pick = i, which = k;
    }
    // Every box is a single colour or a single point, so fewer than wanted colours come back.
    if (pick == boxes.size()) break;
    Box box = boxes[pick];
    std::sort(colours.begin() + long(box.begin), colours.begin() + long(box.end),
              [&](const Count& a, const Count& b) {
                return channel(a.colour, which) < channel(b.colour, which);
              });
    uint64_t total = 0, run = 0;
    for (size_t j = box.begin; j < box.end; ++j) total += colours[j].n;
    // The cut lands after the first colour where the running count reaches half, but always leaves
    // one colour on each side: counts 1, 1 and 10 (total 12) never reach half before the last
    // colour, so the cut falls before 10, giving {1, 1} and {10}.
    size_t cut = box.begin + 1;
    for (size_t j = box.begin; j < box.end - 1; ++j) {
      run += colours[j].n;
      cut = j + 1;
      if (run * 2 >= total) break;
    }
    boxes[pick] = {box.begin, cut};
    boxes.push_back({cut, box.end});
  }
  // Each box gives the count-weighted mean of its colours; n is never zero because every box holds
  // at least one counted colour.
  std::vector<Rgb> palette;
  for (const Box& b : boxes) {
    double r = 0, g = 0, bl = 0, n = 0;
    for (size_t j = b.begin; j < b.end; ++j) {
      const double w = double(colours[j].n);
      r += colours[j].colour.r * w, g += colours[j].colour.g * w, bl += colours[j].colour.b * w,
          n += w;
    }
    palette.push_back(
        {uint8_t(std::lround(r / n)), uint8_t(std::lround(g / n)), uint8_t(std::lround(bl / n))});
  }
  return palette;
}

// Rows are padded to multiples of four bytes: width 30 at 8 bits gives (240 + 31) / 32 * 4 = 32
// bytes. Pixel data starts after the 14-byte file header, the 40-byte info header and 4 bytes per
// palette entry. A positive height means rows are stored bottom-up; 2835 pixels per metre is about
// 72 dpi. Palette entries are blue, green, red, zero, and slots beyond the given palette are
// black.
std::vector<uint8_t> bmpHeader(int width, int height, int bits, const std::vector<Rgb>& palette) {
  const uint32_t stride = uint32_t((width * bits + 31) / 32 * 4);
  const uint32_t colours = 1u << bits;
  const uint32_t offset = 14 + 40 + 4 * colours;
  std::vector<uint8_t> f{'B', 'M'};
  put32(f, offset + stride * uint32_t(height));
  put32(f, 0);
  put32(f, offset);
  put32(f, 40);
  put32(f, uint32_t(width));
  put32(f, uint32_t(height));
  put16(f, 1);
  put16(f, uint32_t(bits));
  put32(f, 0);  // no compression
  put32(f, stride * uint32_t(height));
  put32(f, 2835);
  put32(f, 2835);
  put32(f, colours);
  put32(f, 0);
  for (uint32_t i = 0; i < colours; ++i) {
    const Rgb c = i < palette.size() ? palette[i] : Rgb{};
    f.push_back(c.b);
    f.push_back(c.g);
    f.push_back(c.r);
    f.push_back(0);
  }
  return f;
}

}  // namespace

std::vector<uint8_t> encodeBmp8(const Image& image, const Rgb* key) {
  std::map<uint32_t, uint64_t> histogram;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (!key || image.at(x, y) != *key) ++histogram[packed(image.at(x, y))];
  std::vector<Count> colours;
  for (const auto& [c, n] : histogram)
    colours.push_back({{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)}, n});

  // With a key, index 0 belongs to it, so only 255 entries remain for the other colours.
  const size_t room = key ? 255 : 256;
  std::vector<Rgb> palette;
  if (colours.size() <= room) {
    for (const Count& c : colours) palette.push_back(c.colour);
  } else {
    palette = medianCut(colours, room);
  }
  if (key) palette.insert(palette.begin(), *key);

  std::map<uint32_t, uint8_t> index;
  if (key) index[packed(*key)] = 0;
  for (const Count& c : colours) {
    // The search starts past the key's slot, so no other colour can map to index 0; a colour kept
    // exactly finds itself at distance 0.
    size_t best = key ? 1 : 0;
    for (size_t i = best; i < palette.size(); ++i)
      if (distance(palette[i], c.colour) < distance(palette[best], c.colour)) best = i;
    index[packed(c.colour)] = uint8_t(best);
  }

  std::vector<uint8_t> f = bmpHeader(image.width(), image.height(), 8, palette);
  // One byte per pixel, each row padded with zeros to four bytes, bottom row first.
  const int stride = (image.width() + 3) & ~3;
  for (int y = image.height() - 1; y >= 0; --y)
    for (int x = 0; x < stride; ++x)
      f.push_back(x < image.width() ? index[packed(image.at(x, y))] : 0);
  return f;
}

const std::vector<Rgb>& vgaPalette() {
  static const std::vector<Rgb> palette{
      {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
      {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
      {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  return palette;
}

// Every pixel must match one of the 16 colours exactly, or this throws. Each byte packs two
// pixels, the left in the high nibble; width 30 gives (120 + 31) / 32 * 4 = 16 bytes a row, 15
// carrying pixels and one of padding.
std::vector<uint8_t> encodeBmp4Vga(const Image& image) {
  const std::vector<Rgb>& palette = vgaPalette();
  auto indexOf = [&](Rgb c) {
    const auto it = std::find(palette.begin(), palette.end(), c);
    if (it == palette.end()) throw std::runtime_error("icon colour outside the 16-colour palette");
    return uint8_t(it - palette.begin());
  };
  std::vector<uint8_t> f = bmpHeader(image.width(), image.height(), 4, palette);
  const int stride = (image.width() * 4 + 31) / 32 * 4;
  for (int y = image.height() - 1; y >= 0; --y)
    for (int i = 0; i < stride; ++i) {
      const int x = 2 * i;
      const uint8_t hi = x < image.width() ? indexOf(image.at(x, y)) : 0;
      const uint8_t lo = x + 1 < image.width() ? indexOf(image.at(x + 1, y)) : 0;
      f.push_back(uint8_t(hi << 4 | lo));
    }
  return f;
}

namespace {

// The length covers the data only, while the CRC covers the four type bytes and the data, as PNG
// requires.
void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  put32be(png, uint32_t(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  put32be(png, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

}  // namespace

std::vector<uint8_t> encodePng(const Image& image, Rgb transparent) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < image.height(); ++y) {
    // Every row starts with its filter type byte, here 0.
    raw.push_back(0);  // no filter
    for (int x = 0; x < image.width(); ++x) {
      const Rgb c = image.at(x, y);
      // Clear pixels become all-zero RGBA; every other pixel is fully opaque.
      const bool clear = c == transparent;
      raw.insert(raw.end(), {clear ? uint8_t(0) : c.r, clear ? uint8_t(0) : c.g,
                             clear ? uint8_t(0) : c.b, clear ? uint8_t(0) : uint8_t(255)});
    }
  }
  // compressBound sizes the buffer for the worst case, and compress2 writes back the actual size,
  // which the resize then keeps; the zlib stream is what IDAT holds.
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::vector<uint8_t> z(packedSize);
  if (compress2(z.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("cannot compress the picture");
  z.resize(packedSize);

  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> head;
  put32be(head, uint32_t(image.width()));
  put32be(head, uint32_t(image.height()));
  head.insert(head.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no filter, no interlace
  chunk(png, "IHDR", head);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", {});
  return png;
}

namespace {

// One icon picture as Windows keeps it: the info header with the height of
// the colour and mask pictures together, BGRA rows bottom-up, then the
// 1-bit mask (set where clear), its rows padded to 32 bits.
std::vector<uint8_t> iconBitmap(const Image& image, Rgb transparent) {
  const int w = image.width(), h = image.height();
  std::vector<uint8_t> out;
  put32(out, 40);
  put32(out, uint32_t(w));
  put32(out, uint32_t(2 * h));
  put16(out, 1);
  put16(out, 32);
  // Compression, image size, both resolutions and both colour counts, all zero.
  for (int i = 0; i < 6; ++i) put32(out, 0);
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = image.at(x, y);
      const bool clear = c == transparent;
      out.insert(out.end(), {clear ? uint8_t(0) : c.b, clear ? uint8_t(0) : c.g,
                             clear ? uint8_t(0) : c.r, clear ? uint8_t(0) : uint8_t(255)});
    }
  // Mask rows are one bit a pixel padded to four bytes: width 16 needs 2 bytes but takes 4.
  const int maskRow = (w + 31) / 32 * 4;
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(size_t(maskRow), 0);
    for (int x = 0; x < w; ++x)
      if (image.at(x, y) == transparent) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

// Each size is checked and scaled before anything is written, so a bad size throws without partial
// output.
std::vector<uint8_t> encodeIco(const Image& image, Rgb transparent, const std::vector<int>& sizes) {
  std::vector<std::vector<uint8_t>> pictures;
  for (int size : sizes) {
    if (size < 1 || size > 256) throw std::runtime_error("an icon is 1 to 256 pixels wide");
    const Image scaled = image.scaledNearest(size, size);
    pictures.push_back(size >= 256 ? encodePng(scaled, transparent)
                                   : iconBitmap(scaled, transparent));
  }
  std::vector<uint8_t> ico;
  put16(ico, 0);
  put16(ico, 1);  // an icon, not a cursor
  put16(ico, uint32_t(sizes.size()));
  // Pictures start after the 6-byte header and 16 bytes per directory entry: sizes 16 and 32 put
  // the first at 38, and the 16-pixel bitmap (40 + 1024 colour bytes + 64 mask bytes = 1128) puts
  // the second at 1166.
  uint32_t offset = uint32_t(6 + 16 * sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    const uint8_t side = uint8_t(sizes[i] >= 256 ? 0 : sizes[i]);  // 0 stands for 256
    ico.insert(ico.end(), {side, side, 0, 0});
    put16(ico, 1);
    put16(ico, 32);
    put32(ico, uint32_t(pictures[i].size()));
    put32(ico, offset);
    offset += uint32_t(pictures[i].size());
  }
  for (const auto& picture : pictures) ico.insert(ico.end(), picture.begin(), picture.end());
  return ico;
}

// Returns whether the stream is still good after opening and writing; false on either failure.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace pictures
