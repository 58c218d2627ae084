// Files the game keeps for the player (settings, best score): folders made
// private to the user, and files replaced whole, never left half written.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform::kept {

// Makes `folder` and every missing parent, mode 0700. 0, or the errno of the
// step that failed.
int makeFolders(const std::string& folder);

// Puts `text` in place of the file at `path` through a temporary file beside
// it, written and synced before the rename, so a crash leaves the old file or
// the new one. 0, or the errno that stopped it (the temporary file is gone).
int replaceFile(const std::string& path, const std::string& text, mode_t mode);

}  // namespace platform::kept
