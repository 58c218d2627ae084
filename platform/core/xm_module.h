// An XM module as the soundtrack player reads it: checked field by field
// against the bytes it came in, its samples decoded and laid out so the
// resampler can read around every position, loops included.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xm {

inline constexpr int32_t MaxChannels = 32;
inline constexpr int32_t NoteOff = 97;

struct Cell {
  uint8_t note = 0;  // 1..96, NoteOff, 0 none
  uint8_t instrument = 0;
  uint8_t volume = 0;  // the volume column
  uint8_t effect = 0;
  uint8_t param = 0;
};

struct Pattern {
  int32_t rows = 64;
  std::vector<Cell> cells;  // rows x channels
};

struct Envelope {
  struct Point {
    int32_t tick = 0, value = 0;
  };
  std::array<Point, 12> points{};
  int32_t count = 0;
  int32_t sustain = 0, loopStart = 0, loopEnd = 0;
  bool on = false, sustains = false, loops = false;
};

// The wave as played: a ping-pong loop is unrolled into a forward loop twice
// as long, and the loop is carried on past its end far enough that every
// position below `wrapAt` can be read from the array as it stands.
struct Sample {
  std::vector<int16_t> wave;  // resampler::Pad samples of lead-in, then the samples
  int32_t length = 0;         // where an unlooped sample ends
  bool loops = false;
  int32_t wrapAt = 0, wrapBy = 0;  // a position at wrapAt goes back wrapBy
  int32_t volume = 64, pan = 128, relativeNote = 0, finetune = 0, bits = 8;
};

struct Instrument {
  std::array<uint8_t, 96> sampleForNote{};
  std::vector<Sample> samples;
  Envelope volume, panning;
  int32_t fadeout = 0;
};

struct Module {
  std::string title;
  int32_t channels = 0;
  int32_t speed = 6, tempo = 125, restart = 0;
  std::vector<int32_t> orders;
  std::vector<Pattern> patterns;
  std::vector<Instrument> instruments;  // instrument n is instruments[n - 1]
};

// Reads a module from `size` bytes: an empty string when it is accepted,
// otherwise why it is not, in words fit for a log.
std::string load(const uint8_t* bytes, size_t size, Module& module);

}  // namespace xm
