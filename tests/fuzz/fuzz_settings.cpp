// Any bytes as a settings file or as a command line: read without fault, and
// settings that were read are written back as text that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/options.h"
#include "game/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // exactly its bytes
  if (const auto settings = game::parseSettings(text)) {
    if (game::parseSettings(game::formatSettings(*settings)) != settings) std::abort();
  }
  // The same bytes, split at NULs, as the arguments of a command line.
  std::vector<std::string_view> arguments;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\0', start), text.size());
    arguments.emplace_back(text.data() + start, end - start);
    start = end + 1;
  }
  const game::ParsedOptions parsed = game::parseOptions(arguments);
  if (parsed.error.empty() && parsed.options.scale &&
      (*parsed.options.scale < game::FitScale || *parsed.options.scale > game::MaxScale))
    std::abort();
  return 0;
}
