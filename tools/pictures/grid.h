// Pixel art kept as text: a legend of characters and colours, then the rows.
//
//   # comment
//   size 30 50          picture size in pixels
//   block 2             every character is a block x block square
//   at 12 7             (optional) where the rows start; the rest is key colour
//   key . 32 156 0      background character and its colour
//   legend santa.legend (optional) colour lines read from another file
//   colour R 200 16 24  one character, one colour
//   rows                every line after this one is a row of characters
#pragma once

#include <string>

#include "image.h"

namespace pictures {

struct Drawing {
  Image image;
  Rgb key;
};

// Throws std::runtime_error naming the file and line on any mistake.
Drawing readGrid(const std::string& path);

}  // namespace pictures
