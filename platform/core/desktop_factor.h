// The desktop's own scale, as an X desktop tells it.
#pragma once

#include <cstdint>

namespace platform::host {

// The desktop's whole scale factor from GDK_SCALE (a whole number from 1 to
// 8) or else from an Xft.dpi line in the X resources (dpi / 96, to the
// nearest, at least 1); 1 when neither is given or readable.
int32_t desktopFactor(const char* gdkScale, const char* resources);

}  // namespace platform::host
