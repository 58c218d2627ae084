// The text of a host without SDL_ttf (a browser, Windows) is drawn from a
// glyph atlas: the one the program carries, made at build time from the
// Linux desktop's own glyphs. A host adds text.cpp to its library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::detail {

// Draws from the atlas in `bytes` instead, forgetting every font made so
// far; tests hand it damaged atlases. The bytes are read at once.
void useGlyphAtlas(const uint8_t* bytes, size_t size);

}  // namespace platform::detail
