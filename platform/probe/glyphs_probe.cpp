// The probe into the atlas text, apart: only programs built with that text
// (platform/glyphs/text.cpp) can link it.
#include "platform/glyphs/text.h"
#include "platform/probe/probe.h"

namespace platform::probe {

void useGlyphAtlas(const uint8_t* bytes, size_t size) {
  detail::AtlasText& text = detail::atlasText();
  text.fonts.clear();
  text.atlas.emplace(bytes, size);
}

}  // namespace platform::probe
