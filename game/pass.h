// One frame of the game, run from the input of its pass. The shell feeds it
// the player's cursor and button, a replay feeds it what it recorded, and the
// photographer and the benches feed it scripted input: all play one game.
#pragma once

#include <cstdint>

namespace game {

// What GetAsyncKeyState says for a new click: down now, and pressed since
// the previous query.
inline constexpr int16_t FreshPress = -32767;

// The input of one pass, as the game reads it: the cursor sample (from the
// window's outer corner) and the left button as GetAsyncKeyState gave it.
struct PassInput {
  int32_t mouseX = 0;
  int32_t mouseY = 0;
  int16_t leftButton = 0;  // read in a Title frame alone; 0 in any other
  bool operator==(const PassInput&) const = default;
};

// The farthest a cursor sample lies from the window's corner, either way:
// far past any desktop, and far from the ends of 32 bits, so that the
// game's offsets from it cannot overflow. A sample beyond it is taken as
// this far (the game sees no difference); a replay with one is damaged.
inline constexpr int32_t CursorReach = 1 << 20;
int32_t withinReach(int32_t cursor);

// What a frame did to the course of a game, for the caller to act on.
enum class FrameEvent {
  None,
  GameBegins,   // the start fade is over: the next frame is the game's first
  GameOver,     // the last Santa was lost: the score is final
  BackToTitle,  // the game-over fade is over and the game records are reset
};

// True when the frame that runs next reads the left button: the start
// click is tested in Title frames alone, so the button is asked then only
// (a press made during a game still counts if it is held into the title).
bool frameReadsButton();

// Runs the frame procedures of the state read once at its start (a change
// made during the frame shows from the next). A game's first frame starts the
// generator from a seed of the game's own (g.gameSeed), so that a
// game can be played again from that seed and its input alone.
FrameEvent runFrame(const PassInput& input);

}  // namespace game
