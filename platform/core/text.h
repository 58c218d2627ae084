// What every host's text shares: the font request CreateFontA makes and the
// frame around a drawn line. A host draws the glyphs (platform/core/coverage.h
// lays them on the canvas); this part decides what face and where.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/sprites.h"

namespace platform::detail {

// The cell of a block that names no font, and the tallest cell made.
inline constexpr int32_t DefaultCellHeight = 16;
inline constexpr int32_t MaxCellHeight = 1000;

// Style bits of a face, numbered as SDL_ttf numbers its styles.
inline constexpr int32_t StyleBold = 1;
inline constexpr int32_t StyleItalic = 2;
inline constexpr int32_t StyleUnderline = 4;
inline constexpr int32_t StyleStrikeOut = 8;

// The face CreateFontA asks for: a cell `cell` pixels tall in `style`.
struct FaceRequest {
  int32_t cell = 0;
  int32_t style = 0;
};
// CreateFontA's arguments read as the system reads them: 0 asks for the
// default cell, a negative height for a cell of its size, a weight of 600 or
// more for bold. Nothing for a cell taller than MaxCellHeight.
std::optional<FaceRequest> faceRequest(int32_t height, int32_t weight, int32_t italic,
                                       int32_t underline, int32_t strikeOut);

// drawText's frame around the glyphs, for the open block: before them, the
// cell behind a line `width` pixels wide turns the system's white unless the
// block draws transparently; after them, the text position moves on.
void fillTextCell(int32_t width, int32_t cellHeight);
void advanceTextPosition(int32_t width);

}  // namespace platform::detail
