// What only tests ask of the platform: rules stated the plain way, for the
// platform's own answers to be checked against, and looks inside its parts.
// Linked by tests alone (yule_platform_probe); the game's folders never
// include this header (the layout.* tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/picture_layout.h"

namespace platform::probe {

// The cursor by the old rule: measured from the window's outer corner, which
// lies the frame's left width and top height before the client area's origin.
host::Point cursorFromOuterCorner(host::Point global, host::Point client, int32_t borderLeft,
                                  int32_t borderTop);

// The number of the key a browser names `code` (KeyboardEvent.code), looked
// up in the table the browser host teaches its page; 0 for keys it has none.
uint8_t directInputKeyFromWeb(std::string_view code);

// A module as the soundtrack player reads it.
struct ModuleFacts {
  int32_t channels = 0;
  int32_t instruments = 0;
  int32_t samples = 0;
  int32_t patterns = 0;
  int32_t speed = 0;
  int32_t tempo = 0;
  int32_t restart = 0;
  std::vector<int32_t> orders;
  std::vector<int32_t> patternRows;
  std::vector<int32_t> channelPan;
  std::vector<int32_t> sampleBits;
  std::string title;
  std::set<int32_t> effects;           // every effect type an event of the song uses
  std::vector<int32_t> firstRowSpeed;  // per pattern: speed set on row 0, or 0
};
// False when the player would refuse the module's bytes (loadModule's 0).
bool moduleFacts(const uint8_t* module, size_t length, ModuleFacts& facts);

// The atlas text (platform/glyphs) draws from the atlas in `bytes` instead,
// forgetting every font made so far; the bytes are read at once. Defined in
// glyphs_probe.cpp, for programs built with that text.
void useGlyphAtlas(const uint8_t* bytes, size_t size);

}  // namespace platform::probe
