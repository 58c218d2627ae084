// Replays for the player: the best game kept beside the best score, games
// watched again in the window (--watch, --watch-best, a page's link), and
// replays checked headless, as fast as the machine goes (--check).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/base64url.h"
#include "game/options.h"
#include "game/pass.h"
#include "game/recording.h"

namespace game {

// The packed bytes a replay's link carries: the text after "replay=" in its
// address fragment, base64url without padding. Takes a whole link, a
// fragment ("#replay=...") or the bare "replay=..."; nothing for anything else.
std::optional<std::string> packedFromLink(std::string_view link);
// Whether the player meant a link rather than a file: a fragment ("#..."),
// a bare "replay=...", or an address ("scheme://..."). Such a text is never
// looked for as a file, so that a damaged link says so.
bool looksLikeLink(std::string_view what);

// A replay named by the player: a file, or a link (or its fragment).
// Nothing, with `problem` saying for a player what is wrong.
std::optional<replay::Replay> loadReplay(const std::string& what, std::string& problem);
// The replay to watch that the command line asks for (or that the host was
// given at start); nothing when none is asked for. A replay asked for that
// cannot be read sets `problem`.
std::optional<replay::Replay> replayAsked(const Options& options, std::string& problem);

// --check: plays the replay with no window and no sound device, as fast as
// it goes, and prints its final score and frame count. 0 when it ran to its
// recorded end through every check, 1 when it did not, 2 when unreadable.
int checkReplayCommand(const std::string& what);

// The games of a run: each played one is recorded and, when it beats the
// best score, its replay kept beside it; a watched one is fed from its
// replay until it ends or goes astray, then the player plays on.
void watchReplay(replay::Replay replay);
bool watching();
// The input of the next frame of the replay watched.
PassInput watchedInput();
// After each frame the run plays, with the input it ran on and what it did.
void afterFrame(const PassInput& input, FrameEvent event);
// Forgets the game being recorded and any replay watched; for a fresh start.
void resetReplays();

}  // namespace game
