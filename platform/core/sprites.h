// The sprite table as the drawing, text and 3D parts of the platform see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"

namespace platform::detail {

// Pixels in the screen's own format (0x00RRGGBB). A scalable sprite holds the
// same object as its source, so later drawing and key changes show in both.
struct SpriteData {
  int32_t width = 0;
  int32_t height = 0;
  int32_t mode = 0;
  uint32_t key = 0;
  std::vector<uint32_t> pixels;
  // Counts the drawing blocks opened on the pixels, so that what is worked
  // out from them can be kept until they may have changed.
  uint64_t edits = 0;
};

inline constexpr int32_t MaxSpriteSide = 8192;

// The plain sprite under the number, or nullptr.
std::shared_ptr<SpriteData> findSprite(SpriteId sprite);

// A view of pixels that a drawing block writes into.
struct Canvas {
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;  // stride is width
};

// The one drawing block; a new block starts black, font none, text at (0, 0).
struct Block {
  bool open = false;
  bool onScreen = false;
  std::shared_ptr<SpriteData> sprite;  // the sprite drawn into, when not on screen
  uint32_t pen = 0;                    // 0x00RRGGBB
  Font font = 0;
  int32_t mode = 0;
  int32_t textX = 0;
  int32_t textY = 0;
};
Block& block();

// The open block's canvas; pixels is nullptr when no block is open.
Canvas blockCanvas();

// BMP decoding: true with width, height and the pixels top row first.
bool decodeBitmap(const uint8_t* image, size_t size, int32_t& width, int32_t& height,
                  std::vector<uint32_t>& pixels);

// 0x00RRGGBB from r, g, b, each clamped to 0..255.
uint32_t packPixel(int32_t r, int32_t g, int32_t b);

// Turns the 3D pass's shortcuts on or off: eight pixels at a time (AVX2
// processors only) and spans cut to the source's texels that are not the
// key. Tests turn them off to compare with the plain path. Returns whether
// the eight-pixel path is on.
bool useFastSpans(bool on);

// The 3D pass releases what it holds; resetSprites calls it.
void resetPass();

}  // namespace platform::detail
