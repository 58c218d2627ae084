/*
 * Turns a host's Reading into the answers readSettings gives: the text is moved out on success,
 * and otherwise a message for the player is set; too large and failed reads both count as
 * unreadable.
 */
#include "platform/core/kept_settings.h"

#include <utility>

#include "platform/platform.h"

namespace platform::kept {

int32_t settingsFrom(Reading reading, const std::string& path, std::string& text,
                     std::string& problem) {
  // Both outputs are cleared first, so no earlier value outlives this call.
  text.clear();
  problem.clear();
  switch (reading.is) {
    case Reading::Is::Text:
      text = std::move(reading.text);
      return SettingsRead;
    case Reading::Is::Missing:
      problem = "no settings yet in " + path;
      return SettingsMissing;
    case Reading::Is::TooLong:
      problem = path + " is too large to be settings";
      break;
    case Reading::Is::Failed:
      problem = "cannot read " + path + ": " + reading.why;
      break;
  }
  return SettingsUnreadable;
}

}  // namespace platform::kept
