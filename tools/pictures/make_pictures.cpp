// Stand-in picture maker: plain pictures of the right sizes and keys.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgb { uint8_t r, g, b; };

void put32(std::vector<uint8_t>& v, uint32_t x) { for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i))); }
void put16(std::vector<uint8_t>& v, uint16_t x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); }

bool writeBmp(const std::string& path, int w, int h, Rgb key, Rgb body) {
  const int stride = (w + 3) & ~3;
  std::vector<uint8_t> f;
  f.push_back('B'); f.push_back('M');
  put32(f, uint32_t(1078 + stride * h)); put32(f, 0); put32(f, 1078);
  put32(f, 40); put32(f, uint32_t(w)); put32(f, uint32_t(h)); put16(f, 1); put16(f, 8);
  put32(f, 0); put32(f, uint32_t(stride * h)); put32(f, 2835); put32(f, 2835); put32(f, 256); put32(f, 0);
  for (int i = 0; i < 256; ++i) {
    Rgb c = i == 0 ? key : i == 1 ? body : Rgb{0, 0, 0};
    f.push_back(c.b); f.push_back(c.g); f.push_back(c.r); f.push_back(0);
  }
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < stride; ++x)
      f.push_back(x < w && x > w / 4 && x < w * 3 / 4 && y > h / 4 && y < h * 3 / 4 ? 1 : 0);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--icon")
    return writeBmp(argv[2], 32, 32, {0, 0, 0}, {255, 255, 255}) ? 0 : 1;
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  struct P { const char* name; int w, h; Rgb key; Rgb body; };
  const P pictures[] = {
      {"santa_walk0", 30, 50, {32, 156, 0}, {200, 0, 0}},
      {"santa_walk1", 28, 50, {32, 156, 0}, {200, 0, 0}},
      {"santa_walk2", 30, 48, {32, 156, 0}, {200, 0, 0}},
      {"log", 32, 16, {0, 24, 64}, {120, 70, 20}},
      {"snowman", 30, 48, {0, 0, 0}, {240, 240, 240}},
      {"sign_post", 51, 96, {239, 239, 255}, {200, 0, 0}},
      {"insect", 32, 30, {0, 0, 0}, {0, 160, 0}},
      {"present", 32, 32, {0, 0, 0}, {0, 200, 200}},
      {"snow_strip", 735, 33, {255, 0, 0}, {240, 240, 250}},
      {"night_sky", 640, 277, {10, 20, 60}, {20, 30, 90}},
      {"mountains", 650, 100, {255, 0, 0}, {0, 0, 0}},
      {"mountains_mirrored", 650, 100, {255, 0, 0}, {0, 0, 0}},
      {"title", 640, 400, {30, 40, 60}, {50, 60, 80}},
      {"big_santa", 64, 64, {33, 158, 0}, {200, 0, 0}},
  };
  for (const P& p : pictures)
    if (!writeBmp(dir + "/" + p.name + ".bmp", p.w, p.h, p.key, p.body)) return 1;
  return 0;
}
