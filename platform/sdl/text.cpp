// Text through SDL_ttf in the one face we carry, DejaVu Sans, sized so that
// its character cell is as tall as the game asks.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <string>

#include "platform/platform.h"
#include "platform/core/sprites.h"

namespace embedded {
extern const uint8_t dejaVuSansTtf[];
extern const size_t dejaVuSansTtfSize;
}  // namespace embedded

namespace platform {
namespace {

constexpr int32_t DefaultCellHeight = 16;
constexpr int32_t MaxCellHeight = 1000;
constexpr uint32_t OpaqueBackground = 0x00FFFFFF;  // the system's white

std::map<Font, TTF_Font*> fonts;
Font nextFont = 1;
TTF_Font* defaultFont = nullptr;

// The last text measured and drawn, kept: the ticker shows one line for a
// hundred frames, and shaping it anew each frame is most of its cost. A
// face is fixed once open (size and style), so it and the text decide the
// width, and with the pen the glyphs too.
struct LastText {
  TTF_Font* font = nullptr;
  std::string text;
  int width = 0;
  uint32_t pen = 0;
  SDL_Surface* glyphs = nullptr;  // rendered in `pen`, once drawn

  void forget() {
    if (glyphs != nullptr) SDL_FreeSurface(glyphs);
    *this = LastText{};
  }
};
LastText lastText;

bool textReady() {
  if (TTF_WasInit() > 0) return true;
  return TTF_Init() == 0;
}

TTF_Font* openFace() {
  SDL_RWops* bytes = SDL_RWFromConstMem(embedded::dejaVuSansTtf,
                                        static_cast<int>(embedded::dejaVuSansTtfSize));
  if (bytes == nullptr) return nullptr;
  return TTF_OpenFontRW(bytes, 1, 12);  // closing the font frees `bytes`
}

// The face at the point size whose cell is `cell` pixels tall, or the
// largest one below it when no size hits it exactly.
TTF_Font* openWithCell(int32_t cell, int style) {
  TTF_Font* font = openFace();
  if (font == nullptr) return nullptr;
  TTF_SetFontStyle(font, style);
  int best = 0;
  for (int pt = std::max(1, cell / 2); pt <= cell * 2 + 4; ++pt) {
    if (TTF_SetFontSize(font, pt) != 0) break;
    const int height = TTF_FontHeight(font);
    if (height > cell) break;
    best = pt;
    if (height == cell) break;
  }
  if (best == 0) best = std::max(1, cell / 2);
  if (TTF_SetFontSize(font, best) != 0) {
    TTF_CloseFont(font);
    return nullptr;
  }
  return font;
}

// The open block's font, the default one when it names none.
TTF_Font* blockFont() {
  if (!detail::block().open || !textReady()) return nullptr;
  const auto found = fonts.find(detail::block().font);
  if (found != fonts.end()) return found->second;
  if (defaultFont == nullptr) defaultFont = openWithCell(DefaultCellHeight, TTF_STYLE_NORMAL);
  return defaultFont;
}

uint32_t blendChannel(uint32_t over, uint32_t under, uint32_t alpha) {
  return (over * alpha + under * (255 - alpha) + 127) / 255;
}

void fillRect(const detail::Canvas& canvas, int64_t x, int64_t y, int64_t w, int64_t h,
              uint32_t pixel) {
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(x + w, canvas.width);
  const int64_t bottom = std::min<int64_t>(y + h, canvas.height);
  for (int64_t row = top; row < bottom; ++row)
    for (int64_t col = left; col < right; ++col)
      canvas.pixels[size_t(row) * size_t(canvas.width) + size_t(col)] = pixel;
}

// Lays the glyphs' coverage over the canvas in the pen colour.
void blendGlyphs(const detail::Canvas& canvas, SDL_Surface* glyphs, int64_t x, int64_t y,
                 uint32_t pen) {
  if (SDL_MUSTLOCK(glyphs) && SDL_LockSurface(glyphs) != 0) return;
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(x + glyphs->w, canvas.width);
  const int64_t bottom = std::min<int64_t>(y + glyphs->h, canvas.height);
  const uint32_t r = pen >> 16 & 255, g = pen >> 8 & 255, b = pen & 255;
  for (int64_t row = top; row < bottom; ++row) {
    const auto* src = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(glyphs->pixels) + (row - y) * glyphs->pitch);
    uint32_t* dst = canvas.pixels + size_t(row) * size_t(canvas.width);
    for (int64_t col = left; col < right; ++col) {
      const uint32_t alpha = src[col - x] >> 24;
      if (alpha == 0) continue;
      const uint32_t under = dst[col];
      dst[col] = blendChannel(r, under >> 16 & 255, alpha) << 16 |
                 blendChannel(g, under >> 8 & 255, alpha) << 8 |
                 blendChannel(b, under & 255, alpha);
    }
  }
  if (SDL_MUSTLOCK(glyphs)) SDL_UnlockSurface(glyphs);
}

}  // namespace

namespace detail {

void resetText() {
  lastText.forget();  // before the faces close: a new face may get an old one's address
  for (auto& [handle, font] : fonts) TTF_CloseFont(font);
  fonts.clear();
  if (defaultFont != nullptr) TTF_CloseFont(defaultFont);
  defaultFont = nullptr;
}

}  // namespace detail

Font CreateFontA(int32_t height, int32_t weight, int32_t italic, int32_t underline,
                 int32_t strikeOut, const char* /*face: we carry one*/) {
  if (!textReady()) return 0;
  int32_t cell = height == 0 ? DefaultCellHeight : height;
  if (cell < 0) cell = cell == INT32_MIN ? MaxCellHeight + 1 : -cell;
  if (cell > MaxCellHeight) return 0;
  int style = TTF_STYLE_NORMAL;
  if (weight >= 600) style |= TTF_STYLE_BOLD;
  if (italic != 0) style |= TTF_STYLE_ITALIC;
  if (underline != 0) style |= TTF_STYLE_UNDERLINE;
  if (strikeOut != 0) style |= TTF_STYLE_STRIKETHROUGH;
  TTF_Font* font = openWithCell(cell, style);
  if (font == nullptr) return 0;
  const Font handle = nextFont++;
  fonts[handle] = font;
  return handle;
}

void setDrawingMode(int32_t flags) {
  if (detail::block().open) detail::block().mode = flags;
}

void setDrawingFont(Font font) {
  if (detail::block().open) detail::block().font = font;
}

void setPenColor(int32_t r, int32_t g, int32_t b) {
  if (detail::block().open) detail::block().pen = detail::packPixel(r, g, b);
}

void setTextPosition(int32_t x, int32_t y) {
  if (!detail::block().open) return;
  detail::block().textX = x;
  detail::block().textY = y;
}

int32_t textWidth(const std::string& text) {
  if (text.empty()) return 0;
  TTF_Font* font = blockFont();
  if (font == nullptr) return 0;
  if (font == lastText.font && text == lastText.text) return lastText.width;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
  lastText.forget();
  lastText.font = font;
  lastText.text = text;
  lastText.width = w;
  return w;
}

void drawText(const std::string& text) {
  if (text.empty()) return;
  TTF_Font* font = blockFont();
  if (font == nullptr) return;
  detail::Block& open = detail::block();
  const detail::Canvas canvas = detail::blockCanvas();
  const int32_t width = textWidth(text);
  if (width <= 0) return;
  if ((open.mode & DrawTransparent) == 0)
    fillRect(canvas, open.textX, open.textY, width, TTF_FontHeight(font), OpaqueBackground);
  // textWidth above made this text the one kept.
  if (lastText.glyphs != nullptr && lastText.pen != open.pen) {
    SDL_FreeSurface(lastText.glyphs);
    lastText.glyphs = nullptr;
  }
  if (lastText.glyphs == nullptr) {
    const SDL_Color pen{Uint8(open.pen >> 16), Uint8(open.pen >> 8), Uint8(open.pen), 255};
    lastText.glyphs = TTF_RenderUTF8_Blended(font, text.c_str(), pen);
    lastText.pen = open.pen;
  }
  SDL_Surface* glyphs = lastText.glyphs;
  if (glyphs != nullptr && glyphs->format->format == SDL_PIXELFORMAT_ARGB8888)
    blendGlyphs(canvas, glyphs, open.textX, open.textY, open.pen);
  open.textX = int32_t(std::clamp<int64_t>(int64_t(open.textX) + width, INT32_MIN, INT32_MAX));
}

std::string decimalText(int32_t value) { return std::to_string(value); }

}  // namespace platform
