// What the game remembers for the player between runs: the window scale,
// fullscreen or window, and mute. The text form is parsed and written here;
// where it is kept is the platform's business.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/options.h"

namespace game {

struct Settings {
  int32_t scale = FitScale;
  bool fullscreen = false;
  bool mute = false;
  bool operator==(const Settings&) const = default;
};

// Lines of "key = value", after a UTF-8 byte-order mark if there is one;
// blank lines and lines starting with # or ; are skipped, and keys this
// version does not know are left alone. Nothing
// when the text is damaged: a line without "=", a bad value, a known key
// given twice, or a NUL.
std::optional<Settings> parseSettings(std::string_view text);
// The text parseSettings reads back as the same settings.
std::string formatSettings(const Settings& settings);
// The same, written over the text kept before: each known key's line takes
// its new value where it stands, and every other line (comments, keys of
// another version, a byte-order mark) stays as it was. A damaged text is
// replaced whole.
std::string formatSettings(const Settings& settings, std::string_view kept);
// The settings with what the command line asked for put over them.
Settings withOptions(Settings settings, const Options& options);

}  // namespace game
