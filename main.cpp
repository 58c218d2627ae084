#include <cstdio>
#include <string_view>

#include "game/best_score.h"
#include "game/shell.h"

namespace {

constexpr const char* Usage =
    "Usage: yuletrain [--help | --reset-best]\n"
    "A line of Santas walks through a snowy night: touch one with the mouse\n"
    "cursor to make it jump. Let go of Escape to quit.\n"
    "\n"
    "  --help        show this help and exit\n"
    "  --reset-best  forget the best score kept and exit\n"
    "\n";

}  // namespace

// The game itself takes no arguments: these two are about it, and anything
// else is ignored as it always was. Only a reset that failed ends with 1.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help") {
      std::fputs(Usage, stdout);
      std::fputs(game::bestScoreHelp().c_str(), stdout);
      return 0;
    }
    if (option == "--reset-best") return game::resetBestScoreCommand();
  }
  return game::run();
}
