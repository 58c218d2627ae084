// Turns a file into a C++ source that holds its bytes, so the game carries
// its pictures, sounds, soundtrack and font inside the program.
//   embed <symbol> <input file> <output .cpp>
// The source defines embedded::<symbol> (the bytes) and embedded::<symbol>Size.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: embed <symbol> <input> <output.cpp>\n");
    return 2;
  }
  const std::string symbol = argv[1];
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "embed: cannot read %s\n", argv[2]);
    return 1;
  }
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  std::string text;
  text.reserve(bytes.size() * 5 + 512);
  text += "#include <cstddef>\n#include <cstdint>\n\nnamespace embedded {\n";
  text += "extern const uint8_t " + symbol + "[];\n";
  text += "extern const size_t " + symbol + "Size;\n";
  text += "alignas(16) const uint8_t " + symbol + "[] = {\n";
  char number[8];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(number, sizeof number, "%u,", static_cast<unsigned>(bytes[i]));
    text += number;
    if (i % 32 == 31) text += '\n';
  }
  if (bytes.empty()) text += "0";
  text += "\n};\nconst size_t " + symbol + "Size = " + std::to_string(bytes.size()) +
          ";\n}  // namespace embedded\n";
  std::ofstream out(argv[3], std::ios::binary);
  out << text;
  return out ? 0 : 1;
}
