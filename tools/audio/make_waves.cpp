// Synthesizes the game's three sound effects as RIFF WAVE files:
//   make_waves <dir>  ->  <dir>/jump.wav, present.wav, lost.wav
// Each is PCM mono at 11025 per second with "fmt " at 12 and "data" at 36.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double Rate = 11025.0;
constexpr double Tau = 2.0 * std::numbers::pi;

void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}

// A small repeatable noise source, so every build makes the same bytes.
struct Noise {
  uint32_t state = 0x2545F491u;
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return double(state) / 2147483648.0 - 1.0;
  }
};

bool writeWave(const std::string& path, int bits, const std::vector<double>& wave) {
  const uint32_t bytes = uint32_t(wave.size()) * uint32_t(bits / 8);
  std::vector<uint8_t> f = {'R', 'I', 'F', 'F'};
  put32(f, 36 + bytes);
  for (char c : std::string("WAVEfmt ")) f.push_back(uint8_t(c));
  put32(f, 16);
  put16(f, 1);
  put16(f, 1);
  put32(f, uint32_t(Rate));
  put32(f, uint32_t(Rate) * uint32_t(bits / 8));
  put16(f, uint16_t(bits / 8));
  put16(f, uint16_t(bits));
  for (char c : std::string("data")) f.push_back(uint8_t(c));
  put32(f, bytes);
  Noise dither;
  for (double s : wave) {
    s = std::clamp(s, -1.0, 1.0);
    if (bits == 8) {
      // Half a step of dither keeps the quiet tail from buzzing.
      const double v = std::round(s * 127.0 + 0.5 * dither.next());
      f.push_back(uint8_t(int(std::clamp(v, -128.0, 127.0)) + 128));
    } else {
      put16(f, uint16_t(int16_t(std::lround(s * 32767.0))));
    }
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
  return bool(out);
}

// Brings the last few milliseconds down to silence, so nothing clicks.
void fadeTail(std::vector<double>& w, double seconds) {
  const size_t n = std::min(w.size(), size_t(seconds * Rate));
  for (size_t i = 0; i < n; ++i) w[w.size() - 1 - i] *= double(i) / double(n);
}

// Every effect peaks at half of full scale (-6 dBFS), so the mixer has room
// for all three at once over the music.
constexpr double Peak = 0.5;

void master(std::vector<double>& w) {
  double peak = 0.0;
  for (double v : w) peak = std::max(peak, std::abs(v));
  if (peak > 0.0)
    for (double& v : w) v *= Peak / peak;
}

// A spring's "boing": the pitch leaps up and wobbles as the twang dies away,
// within a quarter of a second, since a player jumps several times a second.
// Played at 12000 per second, everything here sounds 1.088 times higher and
// shorter: 300 to 640 Hz, gone after 0.25 s.
std::vector<double> jump() {
  std::vector<double> w(6225);
  double phase = 0.0;
  for (size_t i = 0; i < w.size(); ++i) {
    const double t = double(i) / Rate;
    const double wobble = 0.07 * std::sin(Tau * 14.0 * t) * std::exp(-t / 0.1);
    const double f = (280.0 + 270.0 * (1.0 - std::exp(-t / 0.03))) * (1.0 + wobble);
    phase += Tau * f / Rate;
    const double bright = std::exp(-t / 0.05);
    const double tone = std::sin(phase) + 0.4 * bright * std::sin(2.0 * phase) +
                        0.2 * bright * std::sin(3.0 * phase + 0.5);
    const double attack = std::min(1.0, t / 0.003);
    w[i] = attack * std::exp(-t / 0.05) * tone;
  }
  master(w);
  fadeTail(w, 0.02);
  return w;
}

// Four bell strokes climbing a major arpeggio, each ringing under the next.
std::vector<double> present() {
  std::vector<double> w(2208, 0.0);
  const double notes[] = {1318.5, 1661.2, 1975.5, 2637.0};  // E6 G#6 B6 E7
  for (int k = 0; k < 4; ++k) {
    const double start = 0.042 * k;
    for (size_t i = 0; i < w.size(); ++i) {
      const double t = double(i) / Rate - start;
      if (t < 0) continue;
      const double f = notes[k];
      const double env = std::min(1.0, t / 0.002) * std::exp(-t / 0.07);
      const double bell = std::sin(Tau * f * t) + 0.35 * std::sin(Tau * 2.0 * f * t) * std::exp(-t / 0.03) +
                          0.18 * std::sin(Tau * 2.76 * f * t) * std::exp(-t / 0.02);
      w[i] += env * bell;
    }
  }
  master(w);
  fadeTail(w, 0.015);
  return w;
}

// A Santa is lost: a buzzy tone that falls from 800 Hz towards 300 as it
// fades, the sound of something going wrong that a phone speaker still
// carries, over a low thump in the snow.
std::vector<double> lost() {
  std::vector<double> w(2024);
  Noise noise;
  double phase = 0.0;
  double thudPhase = 0.0;
  double low = 0.0;
  for (size_t i = 0; i < w.size(); ++i) {
    const double t = double(i) / Rate;
    const double f = 300.0 + 500.0 * std::exp(-t / 0.07);
    phase += Tau * f / Rate;
    double buzz = 0.0;  // a soft sawtooth: seven harmonics, faded out towards 5 kHz
    for (int h = 1; h <= 7; ++h)
      buzz += std::clamp((5000.0 - h * f) / 1000.0, 0.0, 1.0) * std::sin(double(h) * phase) / double(h);
    const double tone = buzz * std::exp(-t / 0.16);
    thudPhase += Tau * (45.0 + 120.0 * std::exp(-t / 0.03)) / Rate;
    low += 0.25 * (noise.next() - low);  // a one-pole low-pass
    const double thud = std::sin(thudPhase) * std::exp(-t / 0.04) + 0.6 * low * std::exp(-t / 0.018);
    const double attack = std::min(1.0, t / 0.0008);
    w[i] = attack * (tone + 0.35 * thud);
  }
  master(w);
  fadeTail(w, 0.01);
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_waves <dir>\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok = writeWave(dir + "/jump.wav", 8, jump()) && writeWave(dir + "/present.wav", 16, present()) &&
                  writeWave(dir + "/lost.wav", 16, lost());
  return ok ? 0 : 1;
}
