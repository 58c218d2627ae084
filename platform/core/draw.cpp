// The software screen: back buffer, sprite table, opaque and keyed copies,
// drawing blocks.
#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "platform/core/host_parts.h"
#include "platform/core/screen.h"
#include "platform/core/sprites.h"
#include "platform/platform.h"

namespace platform {
namespace {

using detail::SpriteData;

// One pixel per screen point, each 0x00RRGGBB.
constexpr size_t FrameSize = size_t(ScreenWidth) * ScreenHeight;
std::array<uint32_t, FrameSize> ownFrame{};
// The back buffer: its own memory, or the window's pixels while the host lends them.
uint32_t* frame = ownFrame.data();
// Empty until keepFrame; restoreFrame does nothing while its size is not a whole frame.
std::vector<uint32_t> keptFrame;  // keepFrame's copy
// While false, blits and clearFrame draw nothing, and neither screenTarget nor beginDrawing will
// open the screen.
bool active = false;
// Keyed by id; each entry is shared, so whoever holds one from findSprite keeps it even after the
// id is erased or replaced.
std::map<SpriteId, std::shared_ptr<SpriteData>> sprites;
// The key every sprite made from now on starts with; setColorKey with a negative id sets it.
uint32_t defaultKey = 0;
detail::Block openBlock;

// Targets handed out by spriteTarget and screenTarget. A sprite's target is
// its number + 1, so 0 stays "none"; the back buffer's is -1.
constexpr DrawTarget ScreenTargetHandle = -1;

int32_t clampComponent(int32_t c) { return std::clamp(c, 0, 255); }

// A Color has red in its low byte and blue in its third, and a pixel the reverse: rgb(255, 0, 0)
// becomes 0xFF0000.
uint32_t colorToPixel(Color c) {
  const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return r << 16 | g << 8 | b;
}

// A side of zero, or one past MaxSpriteSide, gives nullptr; a new sprite is all black and takes
// the current default key.
std::shared_ptr<SpriteData> makeSprite(int32_t width, int32_t height, int32_t mode) {
  if (width <= 0 || height <= 0 || width > detail::MaxSpriteSide || height > detail::MaxSpriteSide)
    return nullptr;
  auto data = std::make_shared<SpriteData>();
  data->width = width;
  data->height = height;
  data->mode = mode;
  data->key = defaultKey;
  data->pixels.assign(size_t(width) * size_t(height), 0);
  return data;
}

// Copies the sprite to (x, y) on the back buffer, clipped; with `keyed`,
// pixels of the sprite's key are left out.
void copyToFrame(SpriteId sprite, int32_t x, int32_t y, bool keyed) {
  if (!active) return;
  const auto data = detail::findSprite(sprite);
  if (!data) return;
  // 64-bit so that positions near the integer limits clip instead of wrapping.
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  // Clipped to the screen: a sprite 100 wide at x -30 copies its columns 30 to 99 onto screen
  // columns 0 to 69.
  const int64_t right = std::min<int64_t>(int64_t(x) + data->width, ScreenWidth);
  const int64_t bottom = std::min<int64_t>(int64_t(y) + data->height, ScreenHeight);
  // The sprite lies wholly off screen.
  if (left >= right || top >= bottom) return;
  const auto count = size_t(right - left);
  const uint32_t key = data->key;
  // A picture as wide as the screen is one block of memory on both sides:
  // one copy of it all runs well ahead of a copy row by row.
  if (!keyed && count == ScreenWidth && data->width == ScreenWidth) {
    // Full-width rows sit back to back in both buffers, so the visible rows form one span.
    const uint32_t* src = data->pixels.data() + size_t(top - y) * ScreenWidth;
    std::copy(src, src + size_t(bottom - top) * ScreenWidth, frame + size_t(top) * ScreenWidth);
    return;
  }
  for (int64_t row = top; row < bottom; ++row) {
    const uint32_t* src = data->pixels.data() + size_t(row - y) * size_t(data->width) +
                          size_t(left - x);
    uint32_t* dst = frame + size_t(row) * ScreenWidth + size_t(left);
    if (!keyed) {
      std::copy(src, src + count, dst);
      continue;
    }
    // The key is compared with whole pixels, so only an exact colour match is left out.
    for (size_t i = 0; i < count; ++i)
      if (src[i] != key) dst[i] = src[i];
  }
}

}  // namespace

namespace detail {

std::shared_ptr<SpriteData> findSprite(SpriteId sprite) {
  const auto found = sprites.find(sprite);
  // An unknown id gives nullptr.
  return found == sprites.end() ? nullptr : found->second;
}

Block& block() { return openBlock; }

Canvas blockCanvas() {
  // With no block open the canvas has no pixels, so drawing calls such as fillBox do nothing.
  if (!openBlock.open) return {};
  if (openBlock.onScreen) return {frame, ScreenWidth, ScreenHeight};
  SpriteData& data = *openBlock.sprite;
  return {data.pixels.data(), data.width, data.height};
}

// Clamps each component first: packPixel(300, -5, 16) gives 0xFF0010.
uint32_t packPixel(int32_t r, int32_t g, int32_t b) {
  return uint32_t(clampComponent(r)) << 16 | uint32_t(clampComponent(g)) << 8 |
         uint32_t(clampComponent(b));
}

}  // namespace detail

// ---------------------------------------------------------------- screen

uint32_t* framePixels() { return frame; }

// Moves the current picture into the new place, so switching buffers keeps what was drawn; nullptr
// returns to the own memory, and the same place does nothing.
void placeFramePixels(uint32_t* pixels) {
  uint32_t* const place = pixels != nullptr ? pixels : ownFrame.data();
  if (place == frame) return;
  std::copy(frame, frame + FrameSize, place);
  frame = place;
}

void keepFrame() { keptFrame.assign(frame, frame + FrameSize); }

void restoreFrame() {
  if (keptFrame.size() == FrameSize) std::copy(keptFrame.begin(), keptFrame.end(), frame);
}

uint32_t framePixel(int32_t x, int32_t y) {
  // Points off screen read as 0.
  if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight) return 0;
  return frame[size_t(y) * ScreenWidth + size_t(x)];
}

void setScreenActive(bool isActive) { active = isActive; }

void startBackBuffer() {
  // Returns to its own memory first, so the clear and later drawing no longer touch lent window
  // pixels.
  placeFramePixels(nullptr);
  std::fill(frame, frame + FrameSize, 0u);
  setScreenActive(true);
}

// Always reports success.
int32_t openHiddenScreen() {
  startBackBuffer();
  return 1;
}
bool frameActive() { return active; }

int32_t screenActive() { return active ? 1 : 0; }

void releaseScreenTarget() {
  // Only a block on the screen is ended; one on a sprite stays open.
  if (openBlock.open && openBlock.onScreen) endDrawing();
}

void resetSprites() {
  // The open block ends before the pass is reset and the host's fonts and every sprite are
  // released; the default key then returns to 0.
  endDrawing();
  detail::resetPass();
  if (const auto releaseFonts = host::hostParts().releaseFonts) releaseFonts();
  sprites.clear();
  defaultKey = 0;
}

// ---------------------------------------------------------------- sprites

int32_t spriteFromBitmap(SpriteId sprite, const uint8_t* image, size_t size, int32_t mode) {
  if (sprite < 0) return 0;
  // The old sprite is dropped before decoding, so a failed load leaves the id empty.
  sprites.erase(sprite);
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  if (!detail::decodeBitmap(image, size, width, height, pixels)) return 0;
  auto data = makeSprite(width, height, mode);
  if (!data) return 0;
  data->pixels = std::move(pixels);
  sprites[sprite] = std::move(data);
  return 1;
}

int32_t newSprite(SpriteId sprite, int32_t width, int32_t height, int32_t mode) {
  if (sprite < 0) return 0;
  // As with bitmaps, a refused size leaves the id empty.
  sprites.erase(sprite);
  auto data = makeSprite(width, height, mode);
  if (!data) return 0;
  sprites[sprite] = std::move(data);
  return 1;
}

void setColorKey(SpriteId sprite, int32_t r, int32_t g, int32_t b) {
  const uint32_t key = detail::packPixel(r, g, b);
  // A negative id sets the default for sprites made later; existing sprites keep their keys, and
  // an unknown id changes nothing.
  if (sprite < 0) {
    defaultKey = key;
    return;
  }
  if (const auto data = detail::findSprite(sprite)) data->key = key;
}

int32_t spriteWidth(SpriteId sprite) {
  const auto data = detail::findSprite(sprite);
  return data ? data->width : 0;
}

int32_t spriteHeight(SpriteId sprite) {
  const auto data = detail::findSprite(sprite);
  return data ? data->height : 0;
}

Color rgb(int32_t r, int32_t g, int32_t b) {
  // Red in the low byte, then green, then blue: rgb(1, 2, 3) is 0x030201.
  return Color(uint32_t(r) + 256u * uint32_t(g) + 65536u * uint32_t(b));
}

void clearFrame(int32_t r, int32_t g, int32_t b) {
  if (!active) return;
  std::fill(frame, frame + FrameSize, detail::packPixel(r, g, b));
}

void blit(SpriteId sprite, int32_t x, int32_t y) { copyToFrame(sprite, x, y, false); }
void blitKeyed(SpriteId sprite, int32_t x, int32_t y) { copyToFrame(sprite, x, y, true); }

int32_t spritesOverlap(SpriteId a, int32_t xa, int32_t ya, SpriteId b, int32_t xb, int32_t yb) {
  const auto first = detail::findSprite(a);
  const auto second = detail::findSprite(b);
  if (!first || !second) return 0;
  const int64_t wa = first->width, ha = first->height;
  const int64_t wb = second->width, hb = second->height;
  // Compares boxes only, with keys ignored, and edges that merely touch do not count: a 10-wide
  // box at x 0 and one at x 10 give 0.
  return (xb < xa + wa && xa < xb + wb && yb < ya + ha && ya < yb + hb) ? 1 : 0;
}

// ---------------------------------------------------------------- drawing blocks

DrawTarget spriteTarget(SpriteId sprite) {
  // INT32_MAX is refused because its handle, sprite + 1, would overflow; no sprite target is
  // handed out while a sprite block is open.
  if (sprite < 0 || sprite == INT32_MAX || !detail::findSprite(sprite)) return NoTarget;
  if (openBlock.open && !openBlock.onScreen) return NoTarget;
  return sprite + 1;
}

DrawTarget screenTarget() {
  if (!active) return NoTarget;
  // Likewise, no second screen target while the screen's block is open.
  if (openBlock.open && openBlock.onScreen) return NoTarget;
  return ScreenTargetHandle;
}

int32_t beginDrawing(DrawTarget target) {
  // Any open block ends first, so a refused target leaves none open.
  endDrawing();
  detail::Block opened;
  if (target == ScreenTargetHandle) {
    if (!active) return 0;
    opened.onScreen = true;
  } else if (target > 0) {
    // Handles above 0 are sprite ids plus one; 0 and negatives other than the screen's are refused
    // below.
    opened.sprite = detail::findSprite(target - 1);
    if (!opened.sprite) return 0;
    // Counts every block opened on this sprite.
    ++opened.sprite->edits;
  } else {
    return 0;
  }
  opened.open = true;
  openBlock = std::move(opened);
  return 1;
}

void endDrawing() { openBlock = detail::Block{}; }

void fillBox(int32_t x, int32_t y, int32_t width, int32_t height, Color color) {
  const detail::Canvas canvas = detail::blockCanvas();
  // There is nothing to draw without an open block, or when the box is empty.
  if (canvas.pixels == nullptr || width <= 0 || height <= 0) return;
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t(x) + width, canvas.width);
  const int64_t bottom = std::min<int64_t>(int64_t(y) + height, canvas.height);
  if (left >= right || top >= bottom) return;
  // The Color is turned into pixel order first, with red moved to the high byte.
  const uint32_t pixel = colorToPixel(color);
  for (int64_t row = top; row < bottom; ++row) {
    uint32_t* line = canvas.pixels + size_t(row) * size_t(canvas.width);
    std::fill(line + left, line + right, pixel);
  }
}

}  // namespace platform
