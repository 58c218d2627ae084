#include "game/shell.h"

// The game takes no arguments; it ends with 0, or 1 when it could not run.
int main() { return game::run(); }
