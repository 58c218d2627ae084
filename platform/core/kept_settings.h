// The settings text as every host reads it from its file or the page's
// storage: the bound on a file's size, and what each way a read ends tells
// the player.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/kept_score.h"

namespace platform::kept {

// Larger than any settings text the game writes by far.
inline constexpr size_t MaxSettingsBytes = 64 * 1024;

// What readSettings answers for `reading`, made of what is kept at `path`:
// SettingsRead with `text`, or SettingsMissing or SettingsUnreadable with
// `problem` saying why.
int32_t settingsFrom(Reading reading, const std::string& path, std::string& text,
                     std::string& problem);

}  // namespace platform::kept
