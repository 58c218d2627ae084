// The browser's text is drawn from a glyph atlas: the one this program
// carries, made at build time from the desktop's own glyphs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::detail {

// Draws from the atlas in `bytes` instead, forgetting every font made so
// far; tests hand it damaged atlases. The bytes are read at once.
void useGlyphAtlas(const uint8_t* bytes, size_t size);

}  // namespace platform::detail
