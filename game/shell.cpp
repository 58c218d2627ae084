#include "game/shell.h"
namespace game {
int run() { return 0; }  // STAND-IN
}  // namespace game
