// Text through SDL_ttf in the one face we carry, DejaVu Sans, sized so that
// its character cell is as tall as the game asks.
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>

#include "platform/core/coverage.h"
#include "platform/core/host_parts.h"
#include "platform/core/sprites.h"
#include "platform/core/text.h"
#include "platform/platform.h"
#include "platform/sdl/cell_size.h"

namespace embedded {
extern const uint8_t dejaVuSansTtf[];
extern const size_t dejaVuSansTtfSize;
}  // namespace embedded

namespace platform {
namespace {

static_assert(detail::StyleBold == TTF_STYLE_BOLD && detail::StyleItalic == TTF_STYLE_ITALIC &&
              detail::StyleUnderline == TTF_STYLE_UNDERLINE &&
              detail::StyleStrikeOut == TTF_STYLE_STRIKETHROUGH);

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

void releaseFonts() {
  lastText.forget();  // before the faces close: a new face may get an old one's address
  for (auto& [handle, font] : fonts) TTF_CloseFont(font);
  fonts.clear();
  if (defaultFont != nullptr) TTF_CloseFont(defaultFont);
  defaultFont = nullptr;
}

TTF_Font* openFace() {
  host::hostParts().releaseFonts = releaseFonts;
  SDL_RWops* bytes =
      SDL_RWFromConstMem(embedded::dejaVuSansTtf, static_cast<int>(embedded::dejaVuSansTtfSize));
  if (bytes == nullptr) return nullptr;
  return TTF_OpenFontRW(bytes, 1, 12);  // closing the font frees `bytes`
}

TTF_Font* openWithCell(int32_t cell, int style) {
  TTF_Font* font = openFace();
  if (font == nullptr) return nullptr;
  TTF_SetFontStyle(font, style);
  if (cellPointSize(font, cell) == 0) {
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
  if (defaultFont == nullptr)
    defaultFont = openWithCell(detail::DefaultCellHeight, TTF_STYLE_NORMAL);
  return defaultFont;
}

// Lays the glyphs' coverage, their alpha, over the canvas in the pen colour.
void blendGlyphs(const detail::Canvas& canvas, SDL_Surface* glyphs, int64_t x, int64_t y,
                 uint32_t pen) {
  if (SDL_MUSTLOCK(glyphs) && SDL_LockSurface(glyphs) != 0) return;
  constexpr size_t AlphaByte = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 3 : 0;  // of 0xAARRGGBB
  const detail::Coverage alpha{static_cast<const uint8_t*>(glyphs->pixels) + AlphaByte, glyphs->w,
                               glyphs->h, 4, size_t(glyphs->pitch)};
  detail::blendCoverage(canvas, alpha, x, y, pen);
  if (SDL_MUSTLOCK(glyphs)) SDL_UnlockSurface(glyphs);
}

}  // namespace

Font CreateFontA(int32_t height, int32_t weight, int32_t italic, int32_t underline,
                 int32_t strikeOut, const char* /*face: we carry one*/) {
  if (!textReady()) return 0;
  const auto request = detail::faceRequest(height, weight, italic, underline, strikeOut);
  if (!request) return 0;
  TTF_Font* font = openWithCell(request->cell, request->style);
  if (font == nullptr) return 0;
  const Font handle = nextFont++;
  fonts[handle] = font;
  return handle;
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
  const detail::Block& open = detail::block();
  const int32_t width = textWidth(text);
  if (width <= 0) return;
  detail::fillTextCell(width, TTF_FontHeight(font));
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
    blendGlyphs(detail::blockCanvas(), glyphs, open.textX, open.textY, open.pen);
  detail::advanceTextPosition(width);
}

}  // namespace platform
