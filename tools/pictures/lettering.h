// Lettering for the pictures, drawn with FreeType from the DejaVu faces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

// Coverage of a line of text, cropped to its ink.
struct Lettering {
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;  // 0..255, row-major
  double at(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height
               ? 0.0
               : coverage[size_t(y) * size_t(width) + size_t(x)] / 255.0;
  }
};

inline const char* const sansFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const boldFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// `pixels` is the em size; `spacing` adds pixels between letters; `crisp`
// renders without smoothing, for very small letters.
Lettering letter(const std::string& face, int pixels, const std::string& text, int spacing = 0,
                 bool crisp = false);

}  // namespace pictures
