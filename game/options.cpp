/*
 * Parses the command line into Options through one table of rules, which also drives the usage
 * line and the help text, so an option added to the table appears in all three. parseOptions walks
 * the arguments once and finds each rule by name. It takes a value from after '=' or from the next
 * argument, and lets the rule's apply function set the field and judge the value. The first
 * problem ends parsing with a message that shows the argument through shown.
 */
#include "game/options.h"

#include <charconv>

namespace game {

std::optional<int32_t> scaleFromText(std::string_view text) {
  if (text == "auto") return FitScale;
  int32_t n = 0;
  // from_chars accepts no leading '+' or space, and the end test rejects trailing text: "4" gives
  // 4, while "+4", "4x", "0" and "9" give nothing.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc{} || end != text.data() + text.size() || n < 1 || n > MaxScale)
    return std::nullopt;
  return n;
}

namespace {

using Apply = bool (*)(Options&, std::string_view value);

// One line per option. `value` names the value an option takes (nullptr for
// a switch); `apply` says whether the value was good. A line asks for one
// task at most: a second one, or the same one twice, is refused.
struct OptionRule {
  const char* name;
  const char* shortName;
  const char* value;
  const char* help;
  Apply apply;
  // Marks the four options of which one line may hold only one: --reset-best, --watch,
  // --watch-best and --check.
  bool task = false;
};

bool parseScale(Options& o, std::string_view value) {
  const std::optional<int32_t> scale = scaleFromText(value);
  if (scale) o.scale = scale;
  return scale.has_value();
}

constexpr OptionRule rules[] = {
    {"--help", "-h", nullptr, "show this help and quit",
     [](Options& o, std::string_view) { return o.help = true; }},
    {"--version", nullptr, nullptr, "show the version and quit",
     [](Options& o, std::string_view) { return o.version = true; }},
    {"--scale", nullptr, "N", "window scale, 1 to 8, or auto for the largest that fits",
     parseScale},
    {"--fullscreen", nullptr, nullptr, "start in fullscreen",
     [](Options& o, std::string_view) {
       o.display = Display::Fullscreen;
       return true;
     }},
    {"--window", nullptr, nullptr, "start in a window",
     [](Options& o, std::string_view) {
       o.display = Display::Window;
       return true;
     }},
    {"--mute", nullptr, nullptr, "start with all sound off",
     [](Options& o, std::string_view) { return o.mute = true; }},
    {"--reset-best", nullptr, nullptr, "forget the best score (and its game) kept and quit",
     [](Options& o, std::string_view) { return o.resetBest = true; }, true},
    {"--watch", nullptr, "FILE", "watch a replay again: a file, or a replay's link",
     [](Options& o, std::string_view value) {
       // An empty FILE, as in --watch=, is refused; any other text is kept for the caller to open
       // or read as a link.
       o.watch = value;
       return !value.empty();
     },
     true},
    {"--watch-best", nullptr, nullptr, "watch the best game kept again",
     [](Options& o, std::string_view) { return o.watchBest = true; }, true},
    {"--check", nullptr, "FILE", "play a replay with no window, as fast as it goes, and quit",
     [](Options& o, std::string_view value) {
       o.check = value;
       return !value.empty();
     },
     true},
};

const OptionRule* findRule(std::string_view name) {
  for (const OptionRule& rule : rules)
    if (name == rule.name || (rule.shortName != nullptr && name == rule.shortName)) return &rule;
  return nullptr;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string_view>& arguments) {
  ParsedOptions parsed;
  // Returns a copy of what was parsed so far with the message set, so the first problem ends the
  // parse.
  auto fail = [&parsed](std::string message) {
    parsed.error = std::move(message);
    return parsed;
  };
  const OptionRule* task = nullptr;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // A lone "-", or anything not starting with '-', is refused: the game takes no bare words or
    // file names.
    if (argument.size() < 2 || argument[0] != '-')
      return fail("unexpected argument '" + shown(argument) + "'");
    const size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    // '=' splits long options only: "--scale=3" looks up --scale, while a short option with '=',
    // such as "-h=1", finds no rule and is reported as unknown.
    const OptionRule* rule =
        argument.starts_with("--") || equals == std::string_view::npos ? findRule(name) : nullptr;
    if (rule == nullptr) return fail("unknown option '" + shown(argument) + "'");
    std::string_view value;
    if (rule->value == nullptr) {
      if (equals != std::string_view::npos)
        return fail(std::string("option ") + rule->name + " takes no value");
    } else if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken as the value even when it starts with '-': "--watch --mute"
      // watches a file named --mute.
      value = arguments[++i];
    } else {
      return fail(std::string("option ") + rule->name + " needs a value");
    }
    // Checked before apply, so the message names the conflict rather than a bad value. The same
    // task twice reads "given twice", and two different tasks are both named.
    if (rule->task && task != nullptr)
      return fail(task == rule ? std::string("option ") + rule->name + " given twice"
                               : std::string("options ") + task->name + " and " + rule->name +
                                     " cannot be used together");
    if (rule->task) task = rule;
    if (!rule->apply(parsed.options, value))
      return fail("bad value '" + shown(value) + "' for " + rule->name + ": " + rule->help);
  }
  return parsed;
}

std::string shown(std::string_view argument) {
  static constexpr char Hex[] = "0123456789abcdef";
  const size_t length = argument.size();
  if (length > MaxShown) argument = argument.substr(0, MaxShown);
  std::string text;
  for (const char c : argument) {
    // Control bytes become \x escapes, so a newline shows as \x0a; bytes of 0x80 and above, as in
    // UTF-8 text, pass through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    // A backslash stays as it is: it separates a Windows path's folders.
    if (byte < 0x20 || byte == 0x7f)
      text += std::string("\\x") + Hex[byte >> 4] + Hex[byte & 15];
    else
      text += c;
  }
  // A 250-character argument shows its first 200 characters, then "... (250 characters)".
  if (length > MaxShown) text += "... (" + std::to_string(length) + " characters)";
  return text;
}

// Gives "usage: yuletrain [--help] [--version] [--scale N] ...": long names only, each with the
// name of its value.
std::string usageLine() {
  std::string line = "usage: yuletrain";
  for (const OptionRule& rule : rules)
    line += std::string(" [") + rule.name +
            (rule.value != nullptr ? std::string(" ") + rule.value : "") + "]";
  return line + "\n";
}

std::string versionText() { return std::string("yuletrain ") + YULE_VERSION + "\n"; }

std::string helpText(const std::vector<KeptFile>& files) {
  std::string text =
      "usage: yuletrain [options]\n"
      "A Christmas arcade game: touch a Santa with the mouse cursor to make it jump.\n"
      "\nOptions:\n";
  for (const OptionRule& rule : rules) {
    std::string left = rule.shortName != nullptr ? std::string(rule.shortName) + ", " : "    ";
    left += rule.name;
    if (rule.value != nullptr) left += std::string(" ") + rule.value;
    // Pads the left column to 20 characters, or to one space when it is longer. "-h, --help" gets
    // 10 spaces, and options without a short name are indented four spaces to line up.
    text += "  " + left + std::string(left.size() < 20 ? 20 - left.size() : 1, ' ') + rule.help +
            "\n";
  }
  text +=
      "\nKeys:\n"
      "  F11, Alt+Enter      fullscreen on and off\n"
      "  P, Pause            pause and go on\n"
      "  M                   all sound off and on\n"
      "  Escape              quit (when let go)\n"
      "\nFiles:\n";
  for (const KeptFile& file : files)
    text += "  " +
            (file.place.empty()
                 ? std::string("(none: neither an XDG folder nor HOME is an absolute path)")
                 : file.place) +
            "\n      " + file.holds + "\n";
  return text;
}

}  // namespace game
