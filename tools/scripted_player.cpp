// Plays the games whose replays tests/replays keeps, the way a player with a
// steady hand would: the cursor glides above the Santas' heads and dips onto
// one to make it jump, over the ground obstacle, into a present or (for one
// player) into the insect. Each game is played headless through the same
// frames the window runs, recorded, and written as <dir>/<name>.ytrp.
//   scripted_player <dir>
//   scripted_player <style> <seed> <file>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "game/pass.h"
#include "game/recording.h"
#include "game/shell.h"
#include "model/records.h"
#include "platform/platform.h"

namespace {

using game::g;

struct Style {
  const char* name;
  int32_t titleFrames;  // idling on the title before the click
  int32_t playFrames;   // then it plays well this long, and lets go
  bool catchPresents;
  bool meetInsect;  // jumps into the insect as if it were a present
};

constexpr Style styles[] = {
    {"careless", 20, 0, false, false},            // loses every Santa to the first obstacles
    {"presents", 200, 2400, true, false},         // catches presents for 40 s
    {"insect", 90, 1800, false, true},            // meets the insect in the air
    {"five-minutes", 45, 61 * 300, true, false},  // a long game, and a faster world
};

constexpr int32_t Above = 200;  // the cursor box hangs 30 above the hot spot: clear of heads
constexpr int32_t Touch = 285;
constexpr int32_t Glide = 18;  // pixels a frame

struct Box {
  int32_t x, y, w, h;
};

bool overlap(Box a, Box b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

Box boxOf(const game::SceneSlot& slot) {
  return {slot.x, slot.y, platform::spriteWidth(slot.sprite), platform::spriteHeight(slot.sprite)};
}

// A jump started in this frame, frame by frame as the game moves things:
// the scenery first, then the Santa falls or lands, meets what it touches,
// and moves. `wanted` is the row the jump is for (or -1): true when it meets
// it, and lands clear of the ground obstacle without meeting the insect (or
// meets the insect, when that is what it is for).
bool jumpWorks(const game::Santa& santa, int32_t wanted) {
  const int32_t speedX = g.records.scrollSpeed;
  Box obstacle = boxOf(g.records.sceneTable[g.records.groundObstacle]);
  Box insect = boxOf(g.records.sceneTable[game::RowInsect]);
  Box target = wanted >= 0 ? boxOf(g.records.sceneTable[wanted]) : Box{};
  const int32_t w = platform::spriteWidth(santa.frame), h = platform::spriteHeight(santa.frame);
  int32_t y = santa.y;
  float speed = 0.0f;
  bool met = wanted < 0;
  for (int32_t frame = 0; frame < 200; ++frame) {
    obstacle.x -= speedX;
    insect.x -= speedX;
    target.x -= speedX;
    bool airborne = true;
    if (frame == 0) {
      speed = -16.0f;
    } else if (y < game::GroundY) {
      speed += 0.5f;
    } else {
      y = game::GroundY;
      airborne = false;
    }
    const Box body{santa.x, y, w, h};
    if (wanted >= 0 && overlap(body, target)) met = true;
    if (overlap(body, insect)) return wanted == game::RowInsect;
    if (!airborne) {
      // Landed: clear when the obstacle has passed or is far enough ahead
      // for another jump.
      const bool passed = obstacle.x + obstacle.w <= santa.x;
      return met && !overlap(body, obstacle) && (passed || obstacle.x - (santa.x + w) > 4 * speedX);
    }
    y = int32_t(std::nearbyint(double(y) + double(speed)));
  }
  return false;
}

// The Santa to make jump now, if any.
const game::Santa* toJump(const Style& style) {
  const game::SceneSlot& obstacle = g.records.sceneTable[g.records.groundObstacle];
  for (const game::Santa& santa : g.records.santaLine) {
    if (santa.frame == game::LostFrame || santa.airborne != 0) continue;
    const int32_t gap = obstacle.x - g.records.scrollSpeed -
                        (santa.x + platform::spriteWidth(santa.frame));
    // The earliest jump that clears it, or the last moment anyway.
    if (gap >= 0 && gap < 160 && (jumpWorks(santa, -1) || gap < 2 * g.records.scrollSpeed))
      return &santa;
    if (style.catchPresents && jumpWorks(santa, game::RowPresent)) return &santa;
    if (style.meetInsect && jumpWorks(santa, game::RowInsect)) return &santa;
  }
  return nullptr;
}

struct Player {
  const Style& style;
  int32_t x = 600, y = 60;
  int32_t frame = 0;
  int32_t gameFrame = 0;

  int32_t toward(int32_t from, int32_t to) const {
    return from + std::max(-Glide, std::min(Glide, to - from));
  }

  game::PassInput next() {
    ++frame;
    if (g.records.gameState == game::Title) {
      const bool click = frame == style.titleFrames;
      if (click) x = 100, y = 330;
      return {x, y, click ? game::FreshPress : int16_t(0)};
    }
    if (g.records.gameState != game::Playing || gameFrame++ >= style.playFrames) {
      x = toward(x, 600);
      y = toward(y, 60);
      return {x, y, 0};
    }
    if (const game::Santa* santa = toJump(style)) {
      x = santa->x + 20;
      y = Touch;
    } else {
      // Wait above the front Santa, where the next obstacle comes first.
      x = toward(x, g.records.santaLine[0].x + 20);
      y = toward(y, Above);
    }
    return {x, y, 0};
  }
};

bool write(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(file.flush());
}

// Plays one game in `style` on `seed` and writes its replay to `path`.
bool playOne(const Style& style, uint32_t seed, const std::string& path) {
  platform::seedRandom(seed);
  game::setFirstStartupValues();
  game::setRemainingStartupValues();
  Player player{style};
  game::Recorder recorder;
  bool finished = false;
  for (int32_t frame = 0; frame < 61 * 60 * 30 && !finished; ++frame) {
    const game::PassInput input = player.next();
    finished = recorder.take(input, game::runFrame(input));
  }
  const game::replay::Replay& replay = recorder.finished();
  std::printf("%s: %u frames, score %d\n", path.c_str(), replay.frameCount, replay.finalScore);
  return finished && write(path, game::replay::encode(replay));
}

const Style* styleNamed(const std::string& name) {
  for (const Style& style : styles)
    if (name == style.name) return &style;
  return nullptr;
}

}  // namespace

// scripted_player <dir>: the kept games, on the kept seed.
// scripted_player <style> <seed> <file>: one game, on a seed the board gave.
int main(int argc, char** argv) {
  const Style* one = argc == 4 ? styleNamed(argv[1]) : nullptr;
  if (argc != 2 && !one) {
    std::fprintf(stderr,
                 "usage: scripted_player <dir>\n       scripted_player <style> <seed> <file>\n");
    return 2;
  }
  game::startHidden();
  bool ok = true;
  if (one) {
    ok = playOne(*one, uint32_t(std::strtoul(argv[2], nullptr, 10)), argv[3]);
  } else {
    for (const Style& style : styles)
      ok = playOne(style, 20261224, std::string(argv[1]) + "/" + style.name + ".ytrp") && ok;
  }
  platform::stopPlatform();
  return ok ? 0 : 1;
}
