/*
 * Reads the desktop's whole scale factor from GDK_SCALE, else from the last readable Xft.dpi line
 * of the X resources, else 1.
 */
#include "platform/core/desktop_factor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::host {

int32_t desktopFactor(const char* gdkScale, const char* resources) {
  if (gdkScale != nullptr) {
    char* end = nullptr;
    const long scale = std::strtol(gdkScale, &end, 10);
    // Only a whole string of digits from 1 to 8 counts; "2x" or "0" falls through to the
    // resources.
    if (end != gdkScale && *end == '\0' && scale >= 1 && scale <= 8) return int32_t(scale);
  }
  if (resources == nullptr) return 1;
  // Lines "name:\tvalue"; the last Xft.dpi wins, as in the server's database.
  double dpi = 0;
  for (const char* line = resources; *line != '\0';) {
    const char* next = std::strchr(line, '\n');
    const size_t length = next != nullptr ? size_t(next - line) : std::strlen(line);
    const std::string text(line, length);
    if (text.rfind("Xft.dpi:", 0) == 0) {
      char* end = nullptr;
      const double value = std::strtod(text.c_str() + 8, &end);
      if (end != text.c_str() + 8 && value > 0 && value < 96.0 * 16) dpi = value;
    }
    line = next != nullptr ? next + 1 : line + length;
  }
  // Rounded to the nearest: 144 dpi gives 1.5 + 0.5, so 2; 120 dpi gives 1; a dpi below 48 rounds
  // to 0 and the max lifts it to 1.
  return dpi > 0 ? std::max(1, int32_t(dpi / 96.0 + 0.5)) : 1;
}

}  // namespace platform::host
