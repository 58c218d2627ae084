#include "game/shell.h"

// The game takes no arguments and always ends with 0.
int main() { return game::run(); }
