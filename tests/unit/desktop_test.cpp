// The desktop side of the game: the command line, the kept settings and
// where they live, the picture's place and scale, the cursor as a scale-1
// window gives it, the fitting scale, and the scaler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "game/options.h"
#include "game/settings.h"
#include "platform/core/host_input.h"
#include "platform/sdl/scale.h"
#include "platform/sdl/settings_store.h"

namespace {

using namespace game;
using platform::host::Point;
using platform::host::PictureLayout;

// ---------------------------------------------------------------- command line

struct LineCase {
  // The words after the program name, in order. The loop joins them with a space after each word
  // to label failures.
  std::vector<std::string_view> arguments;
  std::string error;  // a part of the message; empty when the line is good
  // Compared only when error is empty. Failing cases leave it default-built, and nothing reads it
  // then.
  Options expected;
};

// Starts from a default-built Options and applies one change, so each case spells out only the
// fields it moves away from the defaults. A lambda with no capture converts to the plain function
// pointer.
Options with(void (*change)(Options&)) {
  Options o;
  change(o);
  return o;
}

TEST(CommandLine, ReadsEveryOptionAndRefusesWhatItDoesNotKnow) {
  // The cases pin down these rules. A later --fullscreen or --window wins over an earlier one. One
  // bad word fails the whole line, even after a good --help. Control bytes and the backslash come
  // back as \xNN, two lowercase hex digits, so the message never carries them raw. A backslash
  // becomes \x5c, so it cannot look like the start of an escape.
  const LineCase cases[] = {
      {{}, "", {}},
      {{"--help"}, "", with([](Options& o) { o.help = true; })},
      {{"-h"}, "", with([](Options& o) { o.help = true; })},
      {{"--version"}, "", with([](Options& o) { o.version = true; })},
      {{"--scale", "3"}, "", with([](Options& o) { o.scale = 3; })},
      {{"--scale=8"}, "", with([](Options& o) { o.scale = 8; })},
      {{"--scale", "auto"}, "", with([](Options& o) { o.scale = FitScale; })},
      {{"--fullscreen"}, "", with([](Options& o) { o.display = Display::Fullscreen; })},
      {{"--fullscreen", "--window"}, "", with([](Options& o) { o.display = Display::Window; })},
      {{"--window", "--fullscreen", "--mute", "--scale", "1"}, "", with([](Options& o) {
         o.display = Display::Fullscreen;
         o.mute = true;
         o.scale = 1;
       })},
      {{"--scale", "0"}, "bad value '0' for --scale", {}},
      {{"--scale", "9"}, "bad value '9' for --scale", {}},
      {{"--scale", "2x"}, "bad value '2x'", {}},
      {{"--scale", "-1"}, "bad value '-1'", {}},
      {{"--scale="}, "bad value ''", {}},
      {{"--scale"}, "--scale needs a value", {}},
      {{"--mute=yes"}, "--mute takes no value", {}},
      {{"--bogus"}, "unknown option '--bogus'", {}},
      {{"-x"}, "unknown option '-x'", {}},
      {{"-h=1"}, "unknown option '-h=1'", {}},
      {{"--Help"}, "unknown option", {}},
      {{"game.ini"}, "unexpected argument 'game.ini'", {}},
      {{"-"}, "unexpected argument '-'", {}},
      {{"--help", "--bogus"}, "unknown option '--bogus'", {}},
      // What a terminal would act on is shown, not sent to it.
      {{"\x1b[2J"}, "unexpected argument '\\x1b[2J'", {}},
      {{"--bo\ngus"}, "unknown option '--bo\\x0agus'", {}},
      {{"--scale", "2\r\x1b]0;x\x07\x7f"}, "bad value '2\\x0d\\x1b]0;x\\x07\\x7f'", {}},
      {{"a\\b"}, "unexpected argument 'a\\x5cb'", {}},
  };
  for (const LineCase& c : cases) {
    std::string line;
    // Each word gets a trailing space, so the failure text reads as the line followed directly by
    // "gave".
    for (auto a : c.arguments) line += std::string(a) + " ";
    const ParsedOptions parsed = parseOptions(c.arguments);
    // A good line must give an empty error and match the expected Options on each of the five
    // fields compared here.
    if (c.error.empty()) {
      EXPECT_EQ(parsed.error, "") << line;
      EXPECT_EQ(parsed.options.help, c.expected.help) << line;
      EXPECT_EQ(parsed.options.version, c.expected.version) << line;
      EXPECT_EQ(parsed.options.scale, c.expected.scale) << line;
      EXPECT_EQ(parsed.options.display, c.expected.display) << line;
      EXPECT_EQ(parsed.options.mute, c.expected.mute) << line;
    } else {
      // A substring match, so a case fixes only the part of the message it names.
      EXPECT_NE(parsed.error.find(c.error), std::string::npos)
          << line << "gave \"" << parsed.error << "\"";
    }
  }
}

TEST(CommandLine, HelpNamesEveryOptionKeyAndFile) {
  // The first pair's path must appear word for word. The second pair's path is empty, so the note
  // "(none: ...)" must appear instead.
  const std::string help = helpText({{"/home/p/.config/yuletrain/settings.ini", "settings"},
                                     {"", "nothing"}});
  for (const char* part : {"--help", "--version", "--scale N", "--fullscreen", "--window",
                           "--mute", "F11", "Alt+Enter", "Pause", "Escape",
                           "/home/p/.config/yuletrain/settings.ini", "(none: neither an XDG folder nor HOME is an absolute path)"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  const std::string usage = usageLine();
  // rfind at position 0 finds a match only at the start, so this is a starts-with test.
  EXPECT_EQ(usage.rfind("usage: yuletrain", 0), 0u);
  EXPECT_NE(usage.find("[--scale N]"), std::string::npos);
  EXPECT_EQ(usage.back(), '\n');
  EXPECT_EQ(versionText().rfind("yuletrain ", 0), 0u);
}

// ---------------------------------------------------------------- settings

TEST(SettingsText, ReadsWhatIsGoodAndRefusesWhatIsDamaged) {
  struct Case {
    const char* text;
    // nullopt means the whole text is refused, not partly read. A refused text also leads
    // formatSettings to write afresh, as the rewrite test below shows.
    std::optional<Settings> expected;
  };
  // Settings fields are in the order scale, fullscreen, mute. The cases show these rules. Blank
  // lines and lines starting with # or ; are skipped. Spaces, tabs and a CR are trimmed around
  // keys and values. An unknown key is ignored. A repeated key, a section header, a line without
  // '=' or with no key, and any value other than the exact words are all refused.
  const Case cases[] = {
      {"", Settings{}},
      {"scale = 3\ndisplay = fullscreen\nmute = yes\n", Settings{3, true, true}},
      {"# a comment\n; another\n\n  scale=auto  \r\ndisplay\t=\twindow\r\n", Settings{}},
      {"mute = yes", Settings{FitScale, false, true}},  // no newline at the end
      {"volume = 11\nscale = 2\n", Settings{2, false, false}},  // a later version's key
      {"scale = 9\n", std::nullopt},
      {"scale = 0\n", std::nullopt},
      {"scale = two\n", std::nullopt},
      {"display = big\n", std::nullopt},
      {"mute = 1\n", std::nullopt},
      {"scale 2\n", std::nullopt},
      {"= 2\n", std::nullopt},
      {"scale = 2\nscale = 3\n", std::nullopt},
      {"[yuletrain]\n", std::nullopt},
      {"scale = 2\n\x89PNG\0\0", std::nullopt},
  };
  for (const Case& c : cases) {
    // char_traits length stops at the first NUL. For the case ending "PNG\0\0" it stops after PNG,
    // so the 2 added brings both NUL bytes into the text.
    const std::string_view text(c.text, std::char_traits<char>::length(c.text) +
                                            (std::string_view(c.text).ends_with("PNG") ? 2 : 0));
    EXPECT_EQ(parseSettings(text), c.expected) << c.text;
  }
}

TEST(SettingsText, WhatIsWrittenReadsBackTheSame) {
  // Every scale from FitScale to MaxScale, with each display and mute, is formatted and must parse
  // back to the same Settings.
  for (int32_t scale = FitScale; scale <= MaxScale; ++scale)
    for (bool fullscreen : {false, true})
      for (bool mute : {false, true}) {
        const Settings settings{scale, fullscreen, mute};
        EXPECT_EQ(parseSettings(formatSettings(settings)), settings) << formatSettings(settings);
      }
}

TEST(SettingsText, ARewriteKeepsCommentsAndKeysOfOtherVersions) {
  struct Case {
    const char* kept;
    Settings settings;
    const char* written;  // nullptr: the text written afresh
  };
  // In a rewrite, keys already present change in place, and comments and unknown keys stay where
  // they were. Missing keys are appended in the order scale, display, mute. Each kept line is
  // normalised to "key = value" with LF endings, and a last line without a newline gets one. An
  // empty or refused old text is ignored in favour of a fresh write.
  const Case cases[] = {
      {"# mine\nvolume = 11\nscale = 2\n; note\n\nmute = no\n", {3, false, true},
       "# mine\nvolume = 11\nscale = 3\n; note\n\nmute = yes\ndisplay = window\n"},
      {"  mute=no\r\n# the end", {FitScale, true, false},
       "mute = no\n# the end\nscale = auto\ndisplay = fullscreen\n"},
      {"", {2, false, false}, nullptr},
      {"scale = 9\n# damaged\n", {2, false, false}, nullptr},
  };
  for (const Case& c : cases) {
    const std::string written = formatSettings(c.settings, c.kept);
    EXPECT_EQ(written, c.written != nullptr ? c.written : formatSettings(c.settings)) << c.kept;
    // Whatever was kept, the written text must still read back as exactly the settings given.
    EXPECT_EQ(parseSettings(written), c.settings) << written;
  }
}

TEST(SettingsText, TheCommandLineGoesOverWhatWasKept) {
  const Settings kept{3, true, true};
  // A default Options changes nothing, so its fields must mean "not given".
  EXPECT_EQ(withOptions(kept, {}), kept);
  Options o;
  o.scale = FitScale;
  o.display = Display::Window;
  // An explicit FitScale replaces the kept 3 and --window clears fullscreen. A false mute leaves
  // the kept mute on, so the command line can only turn muting on.
  EXPECT_EQ(withOptions(kept, o), (Settings{FitScale, false, true}));
  Options mute;
  mute.mute = true;
  mute.display = Display::Fullscreen;
  EXPECT_EQ(withOptions(Settings{}, mute), (Settings{FitScale, true, true}));
}

TEST(SettingsPlace, FollowsTheXdgRules) {
  using platform::host::settingsPath;
  // settingsPath takes the config folder and the home folder. The config folder is used when it is
  // absolute, with any trailing slash dropped. Otherwise it falls back to home plus /.config. With
  // neither usable the result is empty.
  const std::string file = "/yuletrain/settings.ini";
  EXPECT_EQ(settingsPath("/x/config", "/home/p"), "/x/config" + file);
  EXPECT_EQ(settingsPath("/x/config/", "/home/p"), "/x/config" + file);
  EXPECT_EQ(settingsPath(nullptr, "/home/p"), "/home/p/.config" + file);
  EXPECT_EQ(settingsPath("", "/home/p"), "/home/p/.config" + file);
  EXPECT_EQ(settingsPath("relative/dir", "/home/p"), "/home/p/.config" + file);
  EXPECT_EQ(settingsPath(nullptr, "/home/p/"), "/home/p/.config" + file);
  // "/" loses its trailing slash and leaves an empty base, so the path is the file part alone.
  EXPECT_EQ(settingsPath("/", nullptr), file);
  EXPECT_EQ(settingsPath(nullptr, "/"), "/.config" + file);  // the root is a home too
  EXPECT_EQ(settingsPath(nullptr, nullptr), "");
  EXPECT_EQ(settingsPath(nullptr, ""), "");
  EXPECT_EQ(settingsPath("relative", "also/relative"), "");
}

// ---------------------------------------------------------------- picture and cursor

TEST(PicturePlace, TakesTheLargestWholeScaleThatFitsCentred) {
  struct Case {
    int32_t width, height, largest;
    PictureLayout expected;
  };
  // Scale is the smallest of largest, width / 640 and height / 400, but never below 1. The corner
  // centres the picture, halved and rounded down. For example, 1366x768 gives scale 1 and corner
  // ((1366 - 640) / 2, (768 - 400) / 2) = (363, 184). At 600x300 the centring gives a negative
  // corner of (-20, -50).
  const Case cases[] = {
      {640, 400, 1, {1, {0, 0}}},
      {1280, 800, 2, {2, {0, 0}}},
      {2560, 1600, 4, {4, {0, 0}}},
      {1280, 800, 1, {1, {320, 200}}},             // a window asked to stay at 1
      {3840, 2160, INT32_MAX, {5, {320, 80}}},     // fullscreen on 4K: 3200 x 2000
      {1920, 1080, INT32_MAX, {2, {320, 140}}},    // 1280 x 800
      {1366, 768, INT32_MAX, {1, {363, 184}}},     // halves rounded down
      {1279, 799, INT32_MAX, {1, {319, 199}}},
      {600, 300, INT32_MAX, {1, {-20, -50}}},      // a display smaller than the picture
  };
  for (const Case& c : cases) {
    const PictureLayout p = platform::host::pictureLayout(c.width, c.height, c.largest);
    EXPECT_EQ(p.scale, c.expected.scale) << c.width << "x" << c.height;
    EXPECT_EQ(p.corner.x, c.expected.corner.x) << c.width << "x" << c.height;
    EXPECT_EQ(p.corner.y, c.expected.corner.y) << c.width << "x" << c.height;
  }
}

TEST(ScaledCursor, EveryScaleGivesWhatTheScaleOneWindowGives) {
  const Point frame{1, 23};  // the frame's left width and top height
  struct Case {
    const char* what;
    Point inClient;
    PictureLayout picture;
    Point expected;
  };
  // The rule is: subtract the picture's corner, divide by the scale rounding toward minus
  // infinity, then add the frame. For "far in the border" this gives (0 - 320) / 5 + 1 = -63 and
  // (0 - 80) / 5 + 23 = 7. For (-3, -4) at scale 3 it gives -1 + 1 = 0 and -2 + 23 = 21.
  const Case cases[] = {
      {"scale 1: as today", {249, 201}, {1, {0, 0}}, {250, 224}},
      {"scale 1: client origin", {0, 0}, {1, {0, 0}}, {1, 23}},
      {"scale 2: both halves of a pixel", {498, 402}, {2, {0, 0}}, {250, 224}},
      {"scale 2", {499, 403}, {2, {0, 0}}, {250, 224}},
      {"scale 3", {749, 605}, {3, {0, 0}}, {250, 224}},
      {"scale 4: last pixel", {2559, 1599}, {4, {0, 0}}, {640, 422}},
      {"scale 4: just past the picture", {2560, 1600}, {4, {0, 0}}, {641, 423}},
      {"scale 2: left of and above the window", {-1, -1}, {2, {0, 0}}, {0, 22}},
      {"scale 2: far outside", {-7, -400}, {2, {0, 0}}, {-3, -177}},
      {"scale 3: outside, rounded toward minus infinity", {-3, -4}, {3, {0, 0}}, {0, 21}},
      {"fullscreen 5 on 4K: the picture's corner", {320, 80}, {5, {320, 80}}, {1, 23}},
      {"fullscreen 5: in the left border", {319, 80}, {5, {320, 80}}, {0, 23}},
      {"fullscreen 5: far in the border", {0, 0}, {5, {320, 80}}, {-63, 7}},
      {"fullscreen 2 on 1080p: the start area's corner", {320 + 498, 140 + 356},
       {2, {320, 140}}, {250, 201}},
      {"fullscreen 2: bottom-right corner", {1919, 1079}, {2, {320, 140}}, {800, 492}},
  };
  for (const Case& c : cases) {
    const Point p = platform::host::gameCursor(c.inClient, c.picture, frame);
    EXPECT_EQ(p.x, c.expected.x) << c.what;
    EXPECT_EQ(p.y, c.expected.y) << c.what;
  }
}

TEST(ScaledCursor, ScaleOneIsTheOuterCornerRuleOfOld) {
  // The old rule: desktop position minus the outer corner.
  const Point client{400, 300};
  // At scale 1 with corner (0, 0), gameCursor gives the client offset plus the frame. The old rule
  // gives desktop position minus client position plus the frame. These agree for every point,
  // including points left of and above the client area.
  for (const Point global : {Point{400, 300}, Point{0, 0}, Point{1000, 700}, Point{399, 299}}) {
    const Point old = platform::host::cursorFromOuterCorner(global, client, 4, 21);
    const Point now = platform::host::gameCursor({global.x - client.x, global.y - client.y},
                                                 {1, {0, 0}}, {4, 21});
    EXPECT_EQ(now.x, old.x);
    EXPECT_EQ(now.y, old.y);
  }
}

TEST(FittingScale, TheLargestWindowWithinNinetyPercentOfTheWorkArea) {
  using platform::host::fittingScale;
  const Point frame{8, 40};
  struct Case {
    int32_t width, height;
    Point frame;
    int32_t expected;
  };
  // The chosen scale is the largest s, from 1 to the last argument, for which 640s + frame.x fits
  // within 90 % of the width and 400s + frame.y fits within 90 % of the height. If none fits, it
  // is still 1. The 1423 and 1422 pair checks the edge: 0.9 * 1423 = 1280.7 holds 1280, but 0.9 *
  // 1422 = 1279.8 does not.
  const Case cases[] = {
      {3840, 2160, frame, 4},  // 2560 x 1640 of 3456 x 1944; 5 needs 2040
      {3840, 2160, {16, 80}, 4},
      {2560, 1440, frame, 3},  // 1928 x 1240 of 2304 x 1296
      {1920, 1080, frame, 2},
      {1366, 768, frame, 1},   // 1288 wide does not fit 1229
      {1280, 1024, frame, 1},
      {1024, 768, frame, 1},
      {800, 600, frame, 1},    // nothing fits: still 1
      {0, 0, frame, 1},
      {7680, 4320, frame, 8},
      {15360, 8640, frame, 8},  // never above 8
      {1423, 900, {0, 0}, 2},   // 1280 is within 90 % of 1423, not of 1422
      {1422, 900, {0, 0}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fittingScale(c.width, c.height, c.frame, 8), c.expected) << c.width << "x" << c.height;
}

TEST(DesktopFactor, GdkScaleFirstThenXftDpi) {
  using platform::host::desktopFactor;
  // A positive whole first argument wins outright. Otherwise, the Xft.dpi line of the second
  // argument is divided by 96 and rounded to the nearest whole number, never below 1. For example,
  // 144 gives 1.5, which rounds to 2, and 40 gives 1. Only the exact Xft.dpi key counts, so "*dpi"
  // is ignored. Unreadable numbers fall back to 1.
  EXPECT_EQ(desktopFactor(nullptr, nullptr), 1);
  EXPECT_EQ(desktopFactor("2", nullptr), 2);
  EXPECT_EQ(desktopFactor("2", "Xft.dpi:\t288\n"), 2);
  EXPECT_EQ(desktopFactor("x", "Xft.dpi:\t192\n"), 2);
  EXPECT_EQ(desktopFactor("0", "Xft.dpi:\t96\n"), 1);
  EXPECT_EQ(desktopFactor("", "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n"), 2);
  EXPECT_EQ(desktopFactor(nullptr, "Xft.dpi:\t144"), 2);  // 1.5, to the nearest
  EXPECT_EQ(desktopFactor(nullptr, "Xft.dpi:\t120\n"), 1);
  EXPECT_EQ(desktopFactor(nullptr, "Xft.dpi:\t40\n"), 1);
  EXPECT_EQ(desktopFactor(nullptr, "Xft.dpi:\tlarge\n"), 1);
  EXPECT_EQ(desktopFactor(nullptr, "*dpi:\t192\n"), 1);
}

// ---------------------------------------------------------------- keys

TEST(KeyPressed, OncePerPressAndNotForAKeyHeldFromBefore) {
  using platform::host::KeySnapshot;
  platform::host::PressTracker tracker;
  KeySnapshot down{}, up{};
  // A byte with its high bit set marks the key as down, as in the snapshots the host takes.
  down[0x19] = 0x80;
  // A press counts only on a change from up to down between two passes. A key already down on the
  // first pass is treated as held from before and gives no press.
  const std::vector<std::pair<const KeySnapshot*, int32_t>> passes = {
      {&down, 0},  // held when the game started
      {&down, 0},
      {&up, 0},
      {&down, 1},  // pressed
      {&down, 0},  // held on
      {&up, 0},
      {&down, 1},  // a second press
  };
  for (size_t i = 0; i < passes.size(); ++i)
    EXPECT_EQ(tracker.pressed(*passes[i].first, 0x19), passes[i].second) << "pass " << i;
  // Key numbers outside 0 to 255 give 0 rather than reading outside the snapshot.
  EXPECT_EQ(tracker.pressed(up, -1), 0);
  EXPECT_EQ(tracker.pressed(up, 256), 0);
}

// ---------------------------------------------------------------- scaler

// Every pixel as a square, done the plain way.
std::vector<uint32_t> scaledByHand(const std::vector<uint32_t>& picture, int32_t width,
                                   int32_t height, int32_t scale, int32_t pitchPixels) {
  // Filled with a marker word so the spare pixels after each row must come back unchanged. Each
  // output pixel (x, y) takes source pixel (x / scale, y / scale).
  std::vector<uint32_t> out(size_t(pitchPixels) * size_t(height * scale), 0xDEADBEEF);
  for (int32_t y = 0; y < height * scale; ++y)
    for (int32_t x = 0; x < width * scale; ++x)
      out[size_t(y) * size_t(pitchPixels) + size_t(x)] =
          picture[size_t(y / scale) * size_t(width) + size_t(x / scale)];
  return out;
}

TEST(ScaleNearest, EveryPixelBecomesASquareAndNothingOutsideIsTouched) {
  std::minstd_rand random(7);
  // Widths that are and are not multiples of four, rows with spare pixels
  // after them, aligned and unaligned starts.
  for (int32_t scale = 1; scale <= 9; ++scale)
    for (int32_t width : {1, 3, 4, 17, 640})
      for (int32_t spare : {0, 3}) {
        const int32_t height = 5;
        std::vector<uint32_t> picture(size_t(width) * height);
        for (uint32_t& p : picture) p = uint32_t(random()) & 0xFFFFFF;
        const int32_t pitch = width * scale + spare;
        const auto expected = scaledByHand(picture, width, height, scale, pitch);
        // One element longer than expected. Without spare, the extra element sits after the end
        // and must stay the marker. With spare, the start moves one element in, and the first
        // element must stay the marker.
        std::vector<uint32_t> out(expected.size() + 1, 0xDEADBEEF);
        uint32_t* start = out.data() + (spare != 0 ? 1 : 0);  // unaligned when spare
        // The output pitch is given in bytes. Because expected carries the marker in each row's
        // spare pixels, comparing whole rows also checks that the padding is left alone.
        platform::scaleNearest(picture.data(), width, width, height, scale, start,
                               size_t(pitch) * sizeof(uint32_t));
        const std::vector<uint32_t> got(start, start + expected.size());
        EXPECT_EQ(got, expected) << "scale " << scale << " width " << width << " spare " << spare;
        if (spare == 0) {
          EXPECT_EQ(out.back(), 0xDEADBEEFu) << "wrote past the end";
        } else {
          EXPECT_EQ(out.front(), 0xDEADBEEFu) << "wrote before the start";
        }
      }
}

TEST(ChangedRun, CoversEveryChangedPixelOnWholeGroups) {
  std::minstd_rand random(11);
  for (int32_t width : {1, 5, 16, 17, 100, 640})
    for (int trial = 0; trial < 200; ++trial) {
      std::vector<uint32_t> before(static_cast<size_t>(width));
      for (uint32_t& p : before) p = uint32_t(random());
      std::vector<uint32_t> now = before;
      const int changes = trial % 4;  // none, one, two or three pixels
      // XOR with 1 to 256 always changes the pixel it hits. Two hits on the same index can cancel,
      // though, so below the result is checked against now != before rather than against changes.
      for (int i = 0; i < changes; ++i) now[random() % size_t(width)] ^= uint32_t(1 + (random() & 0xFF));
      int32_t first = -1, end = -1;
      const bool changed = platform::changedRun(now.data(), before.data(), width, first, end);
      EXPECT_EQ(changed, now != before);
      if (!changed) continue;
      // first must start a group of four. end must end a group or be cut short at width. For
      // example, a change at pixel 6 of 17 gives at least the range 4 to 8.
      EXPECT_EQ(first % 4, 0);
      EXPECT_TRUE(end == width || end % 4 == 0);
      for (int32_t x = 0; x < width; ++x) {
        if (now[size_t(x)] != before[size_t(x)]) {
          EXPECT_TRUE(first <= x && x < end) << "pixel " << x << " outside " << first << ".." << end;
        }
      }
    }
}

}  // namespace
