// Text where SDL_ttf does not run (a browser, Windows): the Linux desktop's
// glyphs, made at build time into the glyph atlas this program carries
// (tools/text), laid out and blended as the desktop lays out and blends
// them, so that every host draws the same pixels.
#include "platform/glyphs/text.h"

#include <string>

#include "platform/core/glyph_atlas.h"
#include "platform/core/host_parts.h"
#include "platform/core/sprites.h"
#include "platform/core/text.h"
#include "platform/platform.h"

namespace platform {

namespace detail {

AtlasText& atlasText() {
  static AtlasText text;
  return text;
}

}  // namespace detail

namespace {

const detail::GlyphAtlas& glyphs() {
  std::optional<detail::GlyphAtlas>& atlas = detail::atlasText().atlas;
  if (!atlas) atlas.emplace(embedded::glyphAtlas, embedded::glyphAtlasSize);
  return *atlas;
}

// The open block's face, the default one when it names none.
const detail::AtlasFace* blockFace() {
  if (!detail::block().open) return nullptr;
  const auto& fonts = detail::atlasText().fonts;
  const auto found = fonts.find(detail::block().font);
  if (found != fonts.end()) return found->second;
  return glyphs().find(detail::DefaultCellHeight, 0);
}

void releaseFonts() { detail::atlasText().fonts.clear(); }

}  // namespace

// The atlas holds the faces the game draws with (the desktop's cells 48, 24
// and the default 16, plain); any other face, bold or slanted ones among
// them, gives 0, as does an atlas that would not read.
Font CreateFontA(int32_t height, int32_t weight, int32_t italic, int32_t underline,
                 int32_t strikeOut, const char* /*face: we carry one*/) {
  const auto request = detail::faceRequest(height, weight, italic, underline, strikeOut);
  if (!request) return 0;
  const detail::AtlasFace* face = glyphs().find(request->cell, request->style);
  if (face == nullptr) return 0;
  host::hostParts().releaseFonts = releaseFonts;
  detail::AtlasText& text = detail::atlasText();
  const Font handle = text.nextFont++;
  text.fonts[handle] = face;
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
