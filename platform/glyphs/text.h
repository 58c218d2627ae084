// The text of a host without SDL_ttf (a browser, Windows) is drawn from a
// glyph atlas: the one the program carries, made at build time from the
// Linux desktop's own glyphs. A host adds text.cpp to its library.
#pragma once

#include <map>
#include <optional>

#include "platform/core/glyph_atlas.h"
#include "platform/platform.h"

namespace platform::detail {

// What the text holds: the atlas it draws from (the carried one, read at
// its first use) and the face each font names.
struct AtlasText {
  std::optional<GlyphAtlas> atlas;
  std::map<Font, const AtlasFace*> fonts;
  Font nextFont = 1;
};
AtlasText& atlasText();

}  // namespace platform::detail
