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

// How much of a partial at f hertz a wave may carry: all of it up to 60% of
// the wave's highest frequency, none from 80% on, and a smooth step between.
// Nothing folds back from above the highest frequency, and the top of the
// band stays empty, so resampling the wave leaves no strong images.
double bandLimit(double f) {
  const double nyquist = Rate / 2.0, t = std::clamp((f / nyquist - 0.6) / 0.2, 0.0, 1.0);
  return 0.5 + 0.5 * std::cos(std::numbers::pi * t);
}

// A struck or plucked sound dying away: exponential at first, then ever
// faster, so it has fallen 50 dB and more within the effects' short lengths
// and ends in its own silence rather than being cut.
double dying(double t, double early, double late) {
  return std::exp(-t / early - (t / late) * (t / late));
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

// Four chime strokes climbing a major arpeggio in quick succession, each
// ringing under the next; the last rings on and dies away inside the
// sound's fifth of a second.
std::vector<double> present() {
  std::vector<double> w(2208, 0.0);
  const double notes[] = {659.3, 830.6, 987.8, 1318.5};  // E5 G#5 B5 E6
  // A chime's partials: ratio to the note, level, and how much sooner it fades.
  const struct {
    double ratio, level, sooner;
  } partials[] = {{1.0, 1.0, 1.0}, {2.0, 0.45, 0.5}, {2.76, 0.22, 0.35}, {4.0, 0.08, 0.25}};
  for (int k = 0; k < 4; ++k) {
    const double start = 0.018 * k;
    for (size_t i = 0; i < w.size(); ++i) {
      const double t = double(i) / Rate - start;
      if (t < 0) continue;
      double chime = 0.0;
      for (const auto& p : partials) {
        const double f = notes[k] * p.ratio;
        chime += bandLimit(f) * p.level * dying(t, 0.07 * p.sooner, 0.065) * std::sin(Tau * f * t);
      }
      w[i] += std::min(1.0, t / 0.002) * chime;
    }
  }
  master(w);
  fadeTail(w, 0.005);
  return w;
}

// A Santa is lost: a buzzy tone that falls from 800 Hz towards 300 as it
// dies away, the sound of something going wrong that a phone speaker still
// carries, over a low thump in the snow.
std::vector<double> lost() {
  std::vector<double> w(2024);
  Noise noise;
  double phase = 0.0, thudPhase = 0.0, low = 0.0, lower = 0.0;
  for (size_t i = 0; i < w.size(); ++i) {
    const double t = double(i) / Rate;
    const double f = 300.0 + 500.0 * std::exp(-t / 0.05);
    phase += Tau * f / Rate;
    double buzz = 0.0;  // a soft sawtooth, its harmonics kept inside the band
    for (int h = 1; h <= 7; ++h) buzz += bandLimit(h * f) * std::sin(double(h) * phase) / double(h);
    thudPhase += Tau * (45.0 + 120.0 * std::exp(-t / 0.03)) / Rate;
    low += 0.2 * (noise.next() - low);  // two one-pole low-passes: a dull crunch
    lower += 0.2 * (low - lower);
    const double thud = std::sin(thudPhase) * std::exp(-t / 0.04) +
                        1.2 * lower * std::exp(-t / 0.018);
    const double attack = std::min(1.0, t / 0.0008);
    w[i] = attack * dying(t, 0.09, 0.08) * (buzz + 0.35 * thud);
  }
  master(w);
  fadeTail(w, 0.005);
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_waves <dir>\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok = writeWave(dir + "/jump.wav", 8, jump()) &&
                  writeWave(dir + "/present.wav", 16, present()) &&
                  writeWave(dir + "/lost.wav", 16, lost());
  return ok ? 0 : 1;
}
