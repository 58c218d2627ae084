// Draws the game's pictures at build time from the grids and drawing code.
//   make_pictures <dir>                     the fourteen pictures, as 8-bit BMPs
//   make_pictures --icon <file.bmp>         the 32 x 32 window icon, 16 colours
//   make_pictures --icon-png <size> <file>  the icon scaled for the desktop, with alpha
//   make_pictures --icon-ico <file.ico>     the icon for Windows, 16 to 256 pixels
//   make_pictures --page-icon <size> <file> [maskable]
//                                           the web page's icon, on a ground
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "drawings.h"
#include "grid.h"
#include "image.h"

#ifndef YULE_PICTURE_SOURCES
#error "YULE_PICTURE_SOURCES must name the folder of the picture grids"
#endif

namespace {

using namespace pictures;

const std::string sources = YULE_PICTURE_SOURCES;

Drawing grid(const char* name) { return readGrid(sources + "/" + name + ".grid"); }

struct Picture {
  const char* file;
  std::function<Drawing()> draw;
  bool keyed;
};

bool hasBlack(const Image& img) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.at(x, y) == Rgb{0, 0, 0}) return true;
  return false;
}

int makePictures(const std::string& dir) {
  const Picture pictures[] = {
      {"santa_walk0", [] { return grid("santa_walk0"); }, true},
      {"santa_walk1", [] { return grid("santa_walk1"); }, true},
      {"santa_walk2", [] { return grid("santa_walk2"); }, true},
      {"log", [] { return grid("log"); }, true},
      {"snowman",
       [] {
         return Drawing{drawSnowman(), blackKey};
       },
       true},
      {"sign_post",
       [] {
         return Drawing{drawSignPost(), signKey};
       },
       true},
      {"insect", [] { return grid("insect"); }, true},
      {"present", [] { return grid("present"); }, true},
      {"snow_strip",
       [] {
         return Drawing{drawSnowStrip(), redKey};
       },
       true},
      {"night_sky",
       [] {
         return Drawing{drawNightSky(), {}};
       },
       false},
      {"mountains",
       [] {
         return Drawing{drawMountains(), redKey};
       },
       true},
      {"mountains_mirrored",
       [] {
         return Drawing{drawMountains().mirrored(), redKey};
       },
       true},
      {"title",
       [] {
         return Drawing{drawTitle(), {}};
       },
       false},
      {"big_santa", [] { return grid("big_santa"); }, true},
  };
  for (const Picture& p : pictures) {
    const Drawing d = p.draw();
    // Sky and title are shown without a key, but black is every sprite's
    // default key, so they must not hold it.
    if (!p.keyed && hasBlack(d.image)) {
      std::fprintf(stderr, "make_pictures: %s holds pure black\n", p.file);
      return 1;
    }
    const std::string path = dir + "/" + p.file + ".bmp";
    if (!writeFile(path, encodeBmp8(d.image, p.keyed ? &d.key : nullptr))) {
      std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

// A web page's icon stands on a night blue, so that the white
// snowman shows on a light tab or home screen too, in a square with rounded
// corners. A maskable one, which the system cuts to a shape of its own,
// fills the square and keeps the snowman in the middle 5/8, inside every cut.
Image pageIcon(const Drawing& icon, int size, bool maskable) {
  constexpr Rgb Night{44, 62, 104};
  Image out(size, size, Night);
  const int inner = maskable ? size * 5 / 8 : size;
  const int at = (size - inner) / 2;
  const Image snowman = icon.image.scaledNearest(inner, inner);
  for (int y = 0; y < inner; ++y)
    for (int x = 0; x < inner; ++x)
      if (!(snowman.at(x, y) == icon.key)) out.set(at + x, at + y, snowman.at(x, y));
  if (maskable) return out;
  const double radius = size / 6.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double dx = std::max(0.0, std::max(radius - (x + 0.5), x + 0.5 - (size - radius)));
      const double dy = std::max(0.0, std::max(radius - (y + 0.5), y + 0.5 - (size - radius)));
      if (dx * dx + dy * dy > radius * radius) out.set(x, y, icon.key);
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 3 && mode == "--icon") {
      const Drawing icon = grid("icon");
      return writeFile(argv[2], encodeBmp4Vga(icon.image)) ? 0 : 1;
    }
    if (argc == 4 && mode == "--icon-png") {
      const int size = std::stoi(argv[2]);
      if (size < 1 || size > 1024) return 2;
      const Drawing icon = grid("icon");
      return writeFile(argv[3], encodePng(icon.image.scaledNearest(size, size), icon.key)) ? 0 : 1;
    }
    if ((argc == 4 || (argc == 5 && std::string(argv[4]) == "maskable")) && mode == "--page-icon") {
      const int size = std::stoi(argv[2]);
      if (size < 16 || size > 1024) return 2;
      const Drawing icon = grid("icon");
      return writeFile(argv[3], encodePng(pageIcon(icon, size, argc == 5), icon.key)) ? 0 : 1;
    }
    if (argc == 3 && mode == "--icon-ico") {
      const Drawing icon = grid("icon");
      return writeFile(argv[2],
                       encodeIco(icon.image, icon.key, {16, 20, 24, 32, 40, 48, 64, 128, 256}))
                 ? 0
                 : 1;
    }
    if (argc == 2 && mode.rfind("--", 0) != 0) return makePictures(mode);
    std::fprintf(stderr,
                 "usage: make_pictures <dir> | --icon <file.bmp> | --icon-png <size> <file.png> | "
                 "--icon-ico <file.ico>\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_pictures: %s\n", e.what());
    return 1;
  }
}
