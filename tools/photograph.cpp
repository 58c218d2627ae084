// Photographs the game for the README: the game's own start-up values, fonts
// and sprites and its frame procedures, driven frame by frame by a scripted
// player on the software screen. Counted in frames, not timed, so that with
// YULETRAIN_SEED set one commit always makes the same pictures.
//   photograph <dir>                   writes title.ppm, play.ppm and game-over.ppm
//   photograph --first-title <file>    writes the first title frame alone, which
//                                      the browser's page must show alike
//   photograph --card <file>           writes a title frame for link cards: the
//                                      large Santa grown, between two ticker lines
#include <cstdio>
#include <string>

#include "game/pass.h"
#include "game/shell.h"
#include "model/records.h"
#include "platform/core/screen.h"
#include "platform/platform.h"

namespace {

using game::g;

struct Cursor {
  int32_t x;
  int32_t y;
};

// One frame as the main loop runs it, with the cursor and the left button
// given instead of read from a window. A game it ends offers no score: the
// pictures keep nothing of the player's.
void frame(Cursor cursor, bool click = false) {
  game::runFrame({cursor.x, cursor.y, click ? game::FreshPress : int16_t(0)});
}

void frames(int count, Cursor cursor) {
  for (int i = 0; i < count; ++i) frame(cursor);
}

bool save(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", platform::ScreenWidth, platform::ScreenHeight);
  const uint32_t* pixels = platform::framePixels();
  for (int32_t i = 0; i < platform::ScreenWidth * platform::ScreenHeight; ++i) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(pixels[i] >> 16),
                                  static_cast<unsigned char>(pixels[i] >> 8),
                                  static_cast<unsigned char>(pixels[i])};
    std::fwrite(rgb, 1, 3, file);
  }
  const bool written = std::ferror(file) == 0;
  return std::fclose(file) == 0 && written;
}

const Cursor away{600, 60};  // over the sky, touching no Santa

int photographFirstTitle(const std::string& file) {
  game::startHidden();  // seeds the generator, from YULETRAIN_SEED when set
  frame(away);
  const bool ok = save(file);
  platform::stopPlatform();
  if (!ok) std::fprintf(stderr, "photograph: could not write %s\n", file.c_str());
  return ok ? 0 : 1;
}

// The ticker's second line is 40 frames away, its first gone: no word
// stands alone on the card.
constexpr int CardFrames = 150 + 40;

int photographCard(const std::string& file) {
  game::startHidden();
  frames(CardFrames, away);
  const bool ok = save(file);
  platform::stopPlatform();
  if (!ok) std::fprintf(stderr, "photograph: could not write %s\n", file.c_str());
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--first-title") return photographFirstTitle(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--card") return photographCard(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: photograph <dir> | --first-title <file> | --card <file>\n");
    return 2;
  }
  const std::string dir = argv[1];
  game::startHidden();  // seeds the generator, from YULETRAIN_SEED when set

  const Cursor largeSanta{100, 330};
  bool ok = true;

  frames(150, away);  // the large Santa well grown, a ticker line up
  ok = save(dir + "/title.ppm") && ok;

  frame(largeSanta, true);
  for (int i = 0; i < 200 && g.records.gameState != game::Playing; ++i) frame(largeSanta);
  frames(120, away);       // the first obstacle on its way
  frames(21, {240, 270});  // the front Santa jumps and rises
  frame(away);
  ok = save(dir + "/play.ppm") && ok;

  // Left alone, the Santas are lost one by one.
  for (int i = 0; i < 60 * 60 && g.records.gameState != game::GameOverFade; ++i) frame(away);
  frames(10, away);  // "Game Over" up, the fade begun
  ok = g.records.gameState == game::GameOverFade && save(dir + "/game-over.ppm") && ok;

  platform::stopPlatform();
  if (!ok)
    std::fprintf(stderr, "photograph: the pictures could not all be made in %s\n", dir.c_str());
  return ok ? 0 : 1;
}
