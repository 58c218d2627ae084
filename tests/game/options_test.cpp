// The desktop side of the game: the command line and the kept settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/options.h"
#include "game/settings.h"

namespace {

using namespace game;

// ---------------------------------------------------------------- command line

struct LineCase {
  // The words handed to parseOptions, in order; each one is a separate argument, so "--scale=8" is
  // a single word.
  std::vector<std::string_view> arguments;
  std::string error;  // a part of the message; empty when the line is good
  // Compared only when error is empty; for the refused lines it stays default and is never read.
  Options expected;
};

// Starts from default Options and applies one change, so each good case names only the fields it
// expects to differ; a lambda without captures converts to this function pointer.
Options with(void (*change)(Options&)) {
  Options o;
  change(o);
  return o;
}

TEST(CommandLine, ReadsEveryOptionAndRefusesWhatItDoesNotKnow) {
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
         // --window and --fullscreen both set display, and the later one wins, so this line ends
         // in Fullscreen; the reverse order two cases above ends in Window.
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
      // One task to a line.
      {{"--check", "a", "--check", "b"}, "option --check given twice", {}},
      {{"--check", "a", "--watch", "b"}, "options --check and --watch cannot be used together", {}},
      {{"--check=a", "--reset-best"}, "options --check and --reset-best cannot be used", {}},
      {{"--watch-best", "--watch", "b"}, "options --watch-best and --watch cannot be used", {}},
      {{"--reset-best", "--mute", "--watch-best"}, "cannot be used together", {}},
      // What a terminal would act on is shown, not sent to it.
      {{"\x1b[2J"}, "unexpected argument '\\x1b[2J'", {}},
      {{"--bo\ngus"}, "unknown option '--bo\\x0agus'", {}},
      {{"--scale", "2\r\x1b]0;x\x07\x7f"}, "bad value '2\\x0d\\x1b]0;x\\x07\\x7f'", {}},
      {{"C:\\games\\a.ytrp"}, "unexpected argument 'C:\\games\\a.ytrp'", {}},
  };
  for (const LineCase& c : cases) {
    std::string line;
    // The arguments are joined with a trailing space, so each failure message shows which case
    // failed and reads on into "gave".
    for (auto a : c.arguments) line += std::string(a) + " ";
    const ParsedOptions parsed = parseOptions(c.arguments);
    // A good line must give no error and the five fields are compared one by one; fields of
    // Options outside these five are not checked here.
    if (c.error.empty()) {
      EXPECT_EQ(parsed.error, "") << line;
      EXPECT_EQ(parsed.options.help, c.expected.help) << line;
      EXPECT_EQ(parsed.options.version, c.expected.version) << line;
      EXPECT_EQ(parsed.options.scale, c.expected.scale) << line;
      EXPECT_EQ(parsed.options.display, c.expected.display) << line;
      EXPECT_EQ(parsed.options.mute, c.expected.mute) << line;
    } else {
      // A refused line only has to contain the expected part of the message, so the wording around
      // it may change; its options are not checked.
      EXPECT_NE(parsed.error.find(c.error), std::string::npos)
          << line << "gave \"" << parsed.error << "\"";
    }
  }
}

TEST(CommandLine, HelpNamesEveryOptionKeyAndFile) {
  // The second entry has an empty path, and the help is expected to show the "(none: ...)"
  // sentence for it instead of a path.
  const std::string help =
      helpText({{"/home/p/.config/yuletrain/settings.ini", "settings"}, {"", "nothing"}});
  for (const char* part :
       {"--help", "--version", "--scale N", "--fullscreen", "--window", "--mute", "F11",
        "Alt+Enter", "Pause", "Escape", "/home/p/.config/yuletrain/settings.ini",
        "(none: neither an XDG folder nor HOME is an absolute path)"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  const std::string usage = usageLine();
  // rfind with a start of 0 matches only at position 0, so this checks a prefix.
  EXPECT_EQ(usage.rfind("usage: yuletrain", 0), 0u);
  EXPECT_NE(usage.find("[--scale N]"), std::string::npos);
  EXPECT_EQ(usage.back(), '\n');
  EXPECT_EQ(versionText().rfind("yuletrain ", 0), 0u);
}

// ---------------------------------------------------------------- settings

TEST(SettingsText, ReadsWhatIsGoodAndRefusesWhatIsDamaged) {
  // A nullopt expectation means parseSettings refuses the whole text, not just the bad line.
  struct Case {
    const char* text;
    std::optional<Settings> expected;
  };
  // Settings is read as {scale, fullscreen, mute}; Settings{} is the same as {FitScale, false,
  // false}, which is what the blank and all-default texts must give.
  const Case cases[] = {
      {"", Settings{}},
      {"scale = 3\ndisplay = fullscreen\nmute = yes\n", Settings{3, true, true}},
      {"# a comment\n; another\n\n  scale=auto  \r\ndisplay\t=\twindow\r\n", Settings{}},
      {"mute = yes", Settings{FitScale, false, true}},          // no newline at the end
      {"volume = 11\nscale = 2\n", Settings{2, false, false}},  // a later version's key
      // As Notepad saves it: a UTF-8 byte-order mark first, and CRLF.
      {"\xEF\xBB\xBF# mine\r\nscale = 2\r\n", Settings{2, false, false}},
      {"\xEF\xBB\xBFmute = yes", Settings{FitScale, false, true}},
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
    // c.text is a C string, so its length stops at the first NUL; the case ending in "PNG" carries
    // two NULs after it, and adding 2 puts them inside the view.
    const std::string_view text(c.text, std::char_traits<char>::length(c.text) +
                                            (std::string_view(c.text).ends_with("PNG") ? 2 : 0));
    EXPECT_EQ(parseSettings(text), c.expected) << c.text;
  }
}

TEST(SettingsText, WhatIsWrittenReadsBackTheSame) {
  // The loop counts up from FitScale to MaxScale, so every scale value is tried with each pair of
  // flags, twelve-odd round trips in all.
  for (int32_t scale = FitScale; scale <= MaxScale; ++scale)
    for (bool fullscreen : {false, true})
      for (bool mute : {false, true}) {
        const Settings settings{scale, fullscreen, mute};
        EXPECT_EQ(parseSettings(formatSettings(settings)), settings) << formatSettings(settings);
      }
}

// A rewrite keeps the BOM, comments, blank lines and unknown keys in place, replaces the values of
// known keys where they stand, and appends missing keys in the order scale, display, mute.
TEST(SettingsText, ARewriteKeepsCommentsAndKeysOfOtherVersions) {
  struct Case {
    const char* kept;
    Settings settings;
    const char* written;  // nullptr: the text written afresh
  };
  // In the second case a rewritten line loses its indent and CRLF ("  mute=no\r\n" becomes "mute =
  // no\n"), while untouched lines such as "# mine\r\n" keep theirs.
  const Case cases[] = {
      {"# mine\nvolume = 11\nscale = 2\n; note\n\nmute = no\n",
       {3, false, true},
       "# mine\nvolume = 11\nscale = 3\n; note\n\nmute = yes\ndisplay = window\n"},
      {"  mute=no\r\n# the end",
       {FitScale, true, false},
       "mute = no\n# the end\nscale = auto\ndisplay = fullscreen\n"},
      {"\xEF\xBB\xBFscale = 2\r\n# mine\r\n",
       {3, false, false},
       "\xEF\xBB\xBFscale = 3\n# mine\r\ndisplay = window\nmute = no\n"},
      {"", {2, false, false}, nullptr},
      {"scale = 9\n# damaged\n", {2, false, false}, nullptr},
  };
  for (const Case& c : cases) {
    const std::string written = formatSettings(c.settings, c.kept);
    // Empty or damaged kept text, like scale = 9, is dropped and the settings are written afresh.
    EXPECT_EQ(written, c.written != nullptr ? c.written : formatSettings(c.settings)) << c.kept;
    // Whatever is written must also parse back to the settings it was made from.
    EXPECT_EQ(parseSettings(written), c.settings) << written;
  }
}

TEST(SettingsText, TheCommandLineGoesOverWhatWasKept) {
  const Settings kept{3, true, true};
  // Default Options change nothing that was kept.
  EXPECT_EQ(withOptions(kept, {}), kept);
  Options o;
  o.scale = FitScale;
  o.display = Display::Window;
  // Only the fields the options set are overridden: scale and display come from the options, while
  // mute stays true because an unset --mute does not clear it.
  EXPECT_EQ(withOptions(kept, o), (Settings{FitScale, false, true}));
  Options mute;
  mute.mute = true;
  mute.display = Display::Fullscreen;
  EXPECT_EQ(withOptions(Settings{}, mute), (Settings{FitScale, true, true}));
}

}  // namespace
