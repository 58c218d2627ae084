// How a face is sized for the cell the game asks for. The desktop's text and
// the glyph atlas maker (tools/text) both size their faces here, so the
// browser's glyphs are the desktop's.
#pragma once

#include <SDL_ttf.h>

#include <cstdint>

namespace platform {

// Sets `font` to the point size whose cell (TTF_FontHeight) is `cell` pixels
// tall, or to the largest one below it when no size hits it exactly, and
// returns that size; 0 when the font could not be sized at all.
int cellPointSize(TTF_Font* font, int32_t cell);

}  // namespace platform
