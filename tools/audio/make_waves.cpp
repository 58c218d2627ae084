// Stand-in wave maker: silent waves of the right formats and lengths.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

void put32(std::vector<uint8_t>& v, uint32_t x) { for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i))); }
void put16(std::vector<uint8_t>& v, uint16_t x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); }

bool writeWave(const std::string& path, int bits, uint32_t samples) {
  const uint32_t bytes = samples * uint32_t(bits / 8);
  std::vector<uint8_t> f = {'R', 'I', 'F', 'F'};
  put32(f, 36 + bytes);
  for (char c : std::string("WAVEfmt ")) f.push_back(uint8_t(c));
  put32(f, 16); put16(f, 1); put16(f, 1); put32(f, 11025);
  put32(f, 11025u * uint32_t(bits / 8)); put16(f, uint16_t(bits / 8)); put16(f, uint16_t(bits));
  for (char c : std::string("data")) f.push_back(uint8_t(c));
  put32(f, bytes);
  f.insert(f.end(), bytes, bits == 8 ? 128 : 0);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  bool ok = writeWave(dir + "/jump.wav", 8, 6225) && writeWave(dir + "/present.wav", 16, 2208) &&
            writeWave(dir + "/lost.wav", 16, 2024);
  std::ofstream(dir + "/soundtrack.jc", std::ios::binary) << "";
  return ok ? 0 : 1;
}
