/*
 * Turns a text pixel-art grid into an image: header words set the size, block size, offset, key
 * and colours until the word rows, and every later line is a row of characters. Each character's
 * colour is looked up and painted as a block-sized square on a picture filled with the key colour.
 * Any mistake goes through fail, which throws with the file and line.
 */
#include "grid.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace pictures {

namespace {

[[noreturn]] void fail(const std::string& path, int line, const std::string& what) {
  throw std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

Rgb readColour(std::istringstream& in, const std::string& path, int line) {
  int r = -1, g = -1, b = -1;
  in >> r >> g >> b;
  if (!in || r < 0 || g < 0 || b < 0 || r > 255 || g > 255 || b > 255)
    fail(path, line, "bad colour");
  return {uint8_t(r), uint8_t(g), uint8_t(b)};
}

void readLegend(const std::string& path, std::map<char, Rgb>& colours) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    std::istringstream words(text);
    std::string word;
    // Blank lines and lines whose first word starts with # are skipped; a later line for the same
    // character replaces the earlier one.
    if (!(words >> word) || word[0] == '#') continue;
    char c = 0;
    if (word != "colour" || !(words >> c)) fail(path, line, "expected: colour <char> <r> <g> <b>");
    colours[c] = readColour(words, path, line);
  }
}

}  // namespace

Drawing readGrid(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  // With no slash in the path, find_last_of gives npos, and adding one wraps it to 0, so folder is
  // empty and legend names are used as given.
  const std::string folder = path.substr(0, path.find_last_of('/') + 1);
  int width = 0, height = 0, block = 1, atX = 0, atY = 0;
  char keyChar = 0;
  Rgb key;
  std::map<char, Rgb> colours;
  std::string text;
  // line outlives the loop: the break on rows leaves it on the rows line itself, which makes line
  // + 1 the first picture row.
  int line = 1;
  for (; std::getline(in, text); ++line) {
    std::istringstream words(text);
    std::string word;
    if (!(words >> word) || word[0] == '#') continue;
    if (word == "size") {
      words >> width >> height;
    } else if (word == "block") {
      words >> block;
    } else if (word == "at") {
      words >> atX >> atY;
    } else if (word == "key") {
      words >> keyChar;
      key = readColour(words, path, line);
    } else if (word == "legend") {
      std::string file;
      words >> file;
      readLegend(folder + file, colours);
    } else if (word == "colour") {
      char c = 0;
      words >> c;
      colours[c] = readColour(words, path, line);
    } else if (word == "rows") {
      break;
    } else {
      fail(path, line, "unknown word " + word);
    }
    if (!words) fail(path, line, "missing value");
  }
  std::vector<std::string> rows;
  const int firstRow = line + 1;
  while (std::getline(in, text)) {
    ++line;
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    rows.push_back(text);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  if (width <= 0 || height <= 0 || block <= 0 || keyChar == 0)
    fail(path, line, "size, block and key are needed");
  // The key is set last, overriding any colour line for its character, and no other character may
  // share its colour, since that colour marks background.
  colours[keyChar] = key;
  for (const auto& [c, colour] : colours)
    if (c != keyChar && colour == key)
      fail(path, line, std::string("colour of '") + c + "' equals the key");

  Drawing d{Image(width, height, key), key};
  for (size_t j = 0; j < rows.size(); ++j) {
    const std::string& row = rows[j];
    const int at = firstRow + int(j);
    if (row.size() != rows[0].size()) fail(path, at, "rows differ in length");
    for (size_t i = 0; i < row.size(); ++i) {
      const auto it = colours.find(row[i]);
      if (it == colours.end()) fail(path, at, std::string("no colour for '") + row[i] + "'");
      // For example, with at 12 7 and block 2, character 3 of row 0 covers x 18 to 19 and y 7 to
      // 8, so width must be at least 20; pixels no row reaches keep the key colour.
      const int x = atX + int(i) * block, y = atY + int(j) * block;
      if (x + block > width || y + block > height) fail(path, at, "rows run off the picture");
      d.image.fillRect(x, y, block, block, it->second);
    }
  }
  return d;
}

}  // namespace pictures
