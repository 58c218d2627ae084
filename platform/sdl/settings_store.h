// Where the player's settings live on a desktop, kept apart from the file
// work so that it can be checked for any environment.
#pragma once

#include <string>

namespace platform::host {

// $XDG_CONFIG_HOME/yuletrain/settings.ini, or ~/.config/... when that is
// unset, empty or not an absolute path (as the XDG rules say); empty when
// neither gives an absolute directory.
std::string settingsPath(const char* xdgConfigHome, const char* home);

}  // namespace platform::host
