// The carried glyph atlas, damaged as the input says: reading stays within
// the bytes, and any face read measures and draws a line without leaving its
// canvas, wherever the line lands. Byte 0 places the line, byte 1 says how
// much of the atlas is kept, and every three bytes after them set one byte
// of it (two for where, one for what).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/glyph_atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t whole = embedded::glyphAtlasSize;
  std::vector<uint8_t> bytes(embedded::glyphAtlas, embedded::glyphAtlas + whole);
  for (size_t i = 2; i + 2 < size; i += 3)
    bytes[(size_t(data[i] | data[i + 1] << 8) * whole) >> 16] = data[i + 2];
  bytes.resize(data[1] == 255 ? whole : whole * data[1] / 255);  // exactly what is kept
  const platform::detail::GlyphAtlas atlas(bytes.data(), bytes.size());

  const int64_t x = int64_t(data[0] & 15) * 8 - 64, y = int64_t(data[0] >> 4) * 4 - 32;
  std::vector<uint32_t> pixels(64 * 32);
  const platform::detail::Canvas canvas{pixels.data(), 64, 32};
  const std::string line = "Score: -2100 \xC3\xA9\x01~";
  for (const auto& face : atlas.faces()) {
    if (platform::detail::lineWidth(face, line) < 0) std::abort();
    platform::detail::drawLine(canvas, face, line, x, y, 0xFFFFFF);
  }
  return 0;
}
