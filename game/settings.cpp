/*
 * Turns the settings text into a Settings value and back, and lays command-line options over it.
 * parseSettings walks the text line by line, hands each key to readKey and rejects the whole text
 * on any damage. formatSettings either writes a fresh text or rewrites a kept one, replacing only
 * the lines of known keys; it runs parseSettings on the kept text first, so only a text that
 * parses is reused. Both writers build their lines from settingLines, so they write the same three
 * keys that readKey reads.
 */
#include "game/settings.h"

#include <algorithm>
#include <vector>

namespace game {

namespace {

// What Notepad puts before a UTF-8 text: read past, and kept on a rewrite.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::string_view withoutMark(std::string_view text) {
  if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
  return text;
}

// Strips spaces, tabs and carriage returns from both ends, so a file saved with CRLF endings reads
// like one with LF.
std::string_view trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<bool> yesNo(std::string_view value) {
  if (value == "yes") return true;
  if (value == "no") return false;
  return std::nullopt;
}

// Reads one known key into `settings`; false for a bad value.
bool readKey(std::string_view key, std::string_view value, Settings& settings, bool& known) {
  // Set first and cleared only at the end, so every branch that matched a key leaves it true.
  known = true;
  if (key == "scale") {
    const auto scale = scaleFromText(value);
    if (scale) settings.scale = *scale;
    return scale.has_value();
  }
  if (key == "display") {
    if (value != "window" && value != "fullscreen") return false;
    settings.fullscreen = value == "fullscreen";
    return true;
  }
  if (key == "mute") {
    const auto on = yesNo(value);
    if (on) settings.mute = *on;
    return on.has_value();
  }
  // An unknown key is accepted and its value never looked at, so keys of another version pass
  // through.
  known = false;
  return true;
}

}  // namespace

std::optional<Settings> parseSettings(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  text = withoutMark(text);
  Settings settings;
  // Only known keys go in, so an unknown key repeated is never a duplicate. Example: "mute = yes"
  // then "mute = no" finds "mute\n" already here and the whole text is rejected.
  std::string seen;  // the known keys read so far, each followed by a newline
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    // No newline left means this was the last line, so the rest of the text goes with it.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = trimmed(line.substr(0, equals));
    bool known = false;
    if (key.empty() || !readKey(key, trimmed(line.substr(equals + 1)), settings, known))
      return std::nullopt;
    // The value of an unknown key was already skipped by readKey, and such a key is not recorded
    // as seen.
    if (!known) continue;
    const std::string marked = std::string(key) + "\n";
    if (seen.find(marked) != std::string::npos) return std::nullopt;
    seen += marked;
  }
  return settings;
}

namespace {

struct Line {
  const char* key;
  std::string value;
};

std::vector<Line> settingLines(const Settings& settings) {
  // FitScale is written as "auto", any other scale as its number.
  return {{"scale", settings.scale == FitScale ? "auto" : std::to_string(settings.scale)},
          {"display", settings.fullscreen ? "fullscreen" : "window"},
          {"mute", settings.mute ? "yes" : "no"}};
}

std::string lineOf(const Line& line) { return std::string(line.key) + " = " + line.value + "\n"; }

// The key of a "key = value" line; empty for a comment or a blank line.
std::string_view keyOf(std::string_view line) {
  line = trimmed(line);
  if (line.empty() || line.front() == '#' || line.front() == ';') return {};
  // A line with no '=' yields the whole trimmed line as its key.
  return trimmed(line.substr(0, line.find('=')));
}

}  // namespace

std::string formatSettings(const Settings& settings) {
  std::string text =
      "# Yuletrain's settings, written by the game whenever they change.\n"
      "# scale: 1 to 8, or auto; display: window or fullscreen; mute: yes or no\n";
  for (const Line& line : settingLines(settings)) text += lineOf(line);
  return text;
}

std::string formatSettings(const Settings& settings, std::string_view kept) {
  // An empty or damaged kept text gets the fresh text with its two header comments instead.
  if (kept.empty() || !parseSettings(kept)) return formatSettings(settings);
  std::vector<Line> lines = settingLines(settings);
  // The mark is written back only when the kept text had one.
  std::string text(kept.starts_with(ByteOrderMark) ? ByteOrderMark : "");
  kept = withoutMark(kept);
  while (!kept.empty()) {
    const size_t end = kept.find('\n');
    const std::string_view line = kept.substr(0, end);
    kept.remove_prefix(end == std::string_view::npos ? kept.size() : end + 1);
    const auto known = std::find_if(lines.begin(), lines.end(),
                                    [&](const Line& l) { return keyOf(line) == l.key; });
    if (known == lines.end()) {
      // Unknown lines are copied untrimmed, and a last line that lacked a newline gains one.
      text += std::string(line) + "\n";
    } else {
      text += lineOf(*known);
      // Erased so that the key's line is written once; parseSettings has already refused a kept
      // text with a known key twice.
      lines.erase(known);
    }
  }
  // Known keys absent from the kept text are added at its end, in settingLines order.
  for (const Line& line : lines) text += lineOf(line);
  return text;
}

Settings withOptions(Settings settings, const Options& options) {
  if (options.scale) settings.scale = *options.scale;
  if (options.display != Display::Remembered)
    settings.fullscreen = options.display == Display::Fullscreen;
  // The command line can only turn mute on; without it the remembered value stands.
  if (options.mute) settings.mute = true;
  return settings;
}

}  // namespace game
