// Text where SDL_ttf does not run (a browser, Windows): the Linux desktop's
// glyphs, made at build time into the glyph atlas this program carries
// (tools/text), laid out and blended as the desktop lays out and blends
// them, so that every host draws the same pixels.
#include "platform/glyphs/text.h"

#include <map>
#include <optional>
#include <string>

#include "platform/core/glyph_atlas.h"
#include "platform/core/sprites.h"
#include "platform/core/text.h"
#include "platform/platform.h"

namespace platform {
namespace {

std::optional<detail::GlyphAtlas> atlas;  // read at its first use
std::map<Font, const detail::AtlasFace*> fonts;
Font nextFont = 1;

const detail::GlyphAtlas& glyphs() {
  if (!atlas) atlas.emplace(embedded::glyphAtlas, embedded::glyphAtlasSize);
  return *atlas;
}

// The open block's face, the default one when it names none.
const detail::AtlasFace* blockFace() {
  if (!detail::block().open) return nullptr;
  const auto found = fonts.find(detail::block().font);
  if (found != fonts.end()) return found->second;
  return glyphs().find(detail::DefaultCellHeight, 0);
}

}  // namespace

namespace detail {

void resetText() { fonts.clear(); }

void useGlyphAtlas(const uint8_t* bytes, size_t size) {
  fonts.clear();
  atlas.emplace(bytes, size);
}

}  // namespace detail

// The atlas holds the faces the game draws with (the desktop's cells 48, 24
// and the default 16, plain); any other face, bold or slanted ones among
// them, gives 0, as does an atlas that would not read.
Font CreateFontA(int32_t height, int32_t weight, int32_t italic, int32_t underline,
                 int32_t strikeOut, const char* /*face: we carry one*/) {
  const auto request = detail::faceRequest(height, weight, italic, underline, strikeOut);
  if (!request) return 0;
  const detail::AtlasFace* face = glyphs().find(request->cell, request->style);
  if (face == nullptr) return 0;
  const Font handle = nextFont++;
  fonts[handle] = face;
  return handle;
}

int32_t textWidth(const std::string& text) {
  if (text.empty()) return 0;
  const detail::AtlasFace* face = blockFace();
  return face == nullptr ? 0 : detail::lineWidth(*face, text);
}

void drawText(const std::string& text) {
  if (text.empty()) return;
  const detail::AtlasFace* face = blockFace();
  if (face == nullptr) return;
  const detail::Block& open = detail::block();
  const int32_t width = detail::lineWidth(*face, text);
  if (width <= 0) return;
  detail::fillTextCell(width, face->height);
  detail::drawLine(detail::blockCanvas(), *face, text, open.textX, open.textY, open.pen);
  detail::advanceTextPosition(width);
}

}  // namespace platform
