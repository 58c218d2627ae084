// What a host lends the shared parts. Core calls nothing of a host's by
// name, so it builds and links alone: a host fills in each part as it comes
// to be, and a part left empty does nothing.
#pragma once

#include "platform/core/picture_layout.h"

namespace platform::host {

struct HostParts {
  // Where the cursor is now, as cursorX and cursorY give it; read at every
  // call. Filled in by startPlatform; empty, the cursor is at (0, 0).
  Point (*cursor)() = nullptr;
  // Lets go of every font the host's text made; resetSprites calls it.
  // Filled in by the text when it opens its first face, so that programs
  // that draw text without starting the platform (tests, tools) let their
  // fonts go too.
  void (*releaseFonts)() = nullptr;
};
HostParts& hostParts();

}  // namespace platform::host
