#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "game/best_score.h"
#include "game/options.h"
#include "game/shell.h"
#include "platform/platform.h"

namespace {

// An answer that could not be written (a full disk, a closed pipe) is not a
// success.
int written(int code) {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return code;
  std::fprintf(stderr, "yuletrain: cannot write the answer: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace

// Help, version and the reset of the best score are answered before anything
// else starts: no window, no audio device. A line the game does not
// understand ends it with code 2.
int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const game::ParsedOptions parsed = game::parseOptions(arguments);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "yuletrain: %s\n%s", parsed.error.c_str(), game::usageLine().c_str());
    return 2;
  }
  if (parsed.options.help) {
    const std::vector<game::KeptFile> files = {
        {platform::settingsPlace(), "scale, fullscreen and mute, kept from one run to the next"},
        game::bestScoreFile(),
        {platform::bestReplayLocation(), "the replay of your best game (--watch-best)"},
    };
    std::fputs(game::helpText(files).c_str(), stdout);
    return written(0);
  }
  if (parsed.options.version) {
    std::fputs(game::versionText().c_str(), stdout);
    return written(0);
  }
  if (parsed.options.resetBest) return written(game::resetBestScoreCommand());
  if (!parsed.options.check.empty()) return written(game::run(parsed.options));
  return game::run(parsed.options);
}
