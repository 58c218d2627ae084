// Feeds damaged BMP images to spriteFromBitmap, then shows whatever sprite
// came out of them with every kind of copy.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/screen.h"
#include "platform/platform.h"

namespace {

// A sound 8-bit image for the fuzzer to damage: its bytes are laid over the
// front of it, so the deep paths are reached without guessing a whole header.
std::vector<uint8_t> templateImage() {
  const uint32_t w = 5, h = 3, stride = 8, offset = 54 + 1024;
  std::vector<uint8_t> b(offset + stride * h, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, uint32_t(b.size()));
  put32(10, offset);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  b[26] = 1;
  b[28] = 8;
  for (size_t i = 0; i < 256; ++i) b[54 + i * 4] = uint8_t(i);
  for (size_t i = offset; i < b.size(); ++i) b[i] = uint8_t(i * 7);
  return b;
}

void showSprite(const uint8_t* data, size_t size) {
  const int32_t x = size > 0 ? int32_t(int8_t(data[0])) * 3 : 0;
  const int32_t y = size > 1 ? int32_t(int8_t(data[size - 1])) * 2 : 0;
  platform::blit(1, x, y);
  platform::blitKeyed(1, y, x);
  if (platform::newScalableSprite(2, 1) == 1 && platform::begin3D() == 1) {
    platform::rotateSprite3D(2, x, 0);
    platform::blitBlended(2, x, y, 200);
    platform::end3D();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> base = templateImage();
  platform::setScreenActive(true);

  // The input as a whole image, in a buffer of exactly its size.
  std::vector<uint8_t> image(data, data + size);
  if (platform::spriteFromBitmap(1, image.data(), image.size(), 4) != 0) showSprite(data, size);

  // The input laid over the sound image, which may also be cut short.
  std::vector<uint8_t> patched = base;
  std::memcpy(patched.data(), data, std::min(size, patched.size()));
  if (size > 2 && data[1] == 'M') patched.resize(patched.size() * data[2] / 255);
  if (platform::spriteFromBitmap(1, patched.data(), patched.size(), 4) != 0) showSprite(data, size);

  platform::resetSprites();
  return 0;
}
