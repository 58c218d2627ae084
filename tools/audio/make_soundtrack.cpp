// Compiles the soundtrack from its tracker text into an XM module, then
// packs the module into the game's "JC" blob:
//   make_soundtrack <song.trk> <out.xm> <out.jc>
//
// The text, line by line ('#' at the start of a word opens a comment):
//   speed 5 | tempo 125 | restart 0 | order 4 0 1 2 3
//   instrument <n> wave=<kind> length=<bytes> [key=value ...]
//       kinds: sine celesta pulse saw triangle noise metal
//       keys:  volume relnote finetune loop=yes|no|pingpong duty
//              envelope=t:v,t:v,... sustain=<point> envloop=<first>:<last> fadeout
//   pattern <n> rows=<count>
//   <row> | <cell> | <cell> | ...      one cell per channel, e.g.
//       G-5 01 40 F05   note (--- none, off = key off), instrument (..),
//                       volume 00..40 (..), effect (...)
// Rows not written are empty.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/jcalg1.h"
#include "tools/audio/jcalg1_pack.h"

namespace {

constexpr int Channels = 4;
constexpr double Tau = 2.0 * std::numbers::pi;

// One pattern cell in the XM encoding. Note 0 means none, 1 to 96 are C-0 to B-7, and 97 is key
// off. Volume holds 0x10 plus the written level, so a written 00 still counts as present.
// buildModule drops any field that is zero.
struct Cell {
  uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
};

// Only rows that were written are stored, keyed by row number. buildModule fills every other row
// with four empty cells.
struct Pattern {
  int rows = 64;
  std::map<int, std::vector<Cell>> lines;
};

// The loop value is written unchanged as the sample type byte. A sustain or loop point of -1 means
// unset: it is stored as 0 and its envelope flag bit stays clear.
struct Instrument {
  std::vector<int8_t> sample;
  int loop = 1;  // 0 none, 1 forward, 2 ping-pong
  int volume = 64;
  int relnote = 0;
  int finetune = 0;
  std::vector<std::pair<int, int>> envelope;
  int sustain = -1;
  int loopStart = -1, loopEnd = -1;  // envelope points
  int fadeout = 0;
};

struct Song {
  int speed = 6, tempo = 125, restart = 0;
  std::vector<int> order;
  std::map<int, Instrument> instruments;
  std::map<int, Pattern> patterns;
};

[[noreturn]] void fail(int line, const std::string& what) {
  throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// The whole string must be hexadecimal. For example, "4G" stops after one character, so used is 1,
// not 2, and it fails. Both exceptions std::stoi throws derive from logic_error, so each becomes a
// line error.
int hex(const std::string& s, int line) {
  try {
    size_t used = 0;
    const int v = std::stoi(s, &used, 16);
    if (used != s.size()) fail(line, "bad number " + s);
    return v;
  } catch (const std::logic_error&) {
    fail(line, "bad number " + s);
  }
}

// The note name's index in names, halved, gives the semitone. For example, "G-5" is found at 14,
// giving 7, so the value is 1 + 60 + 7 = 68. The even-index test rejects matches that straddle two
// names, such as "-C" at index 1.
uint8_t noteValue(const std::string& s, int line) {
  if (s == "---") return 0;
  if (s == "off") return 97;
  static const std::string names = "C-C#D-D#E-F-F#G-G#A-A#B-";
  if (s.size() != 3) fail(line, "bad note " + s);
  const size_t at = names.find(s.substr(0, 2));
  if (at == std::string::npos || at % 2 != 0 || s[2] < '0' || s[2] > '7')
    fail(line, "bad note " + s);
  return uint8_t(1 + 12 * (s[2] - '0') + int(at / 2));
}

// Any words after the fourth are ignored. The instrument is decimal. The effect is one hex digit
// of command and two of parameter: "F05" gives effect 0x0F and param 0x05, and volume "40" is
// stored as 0x50.
Cell parseCell(const std::string& text, int line) {
  std::istringstream in(text);
  std::string note, ins, vol, fx;
  if (!(in >> note >> ins >> vol >> fx))
    fail(line, "a cell needs note, instrument, volume, effect");
  Cell c;
  c.note = noteValue(note, line);
  if (ins != "..") c.instrument = uint8_t(std::stoi(ins));
  if (vol != "..") {
    const int v = hex(vol, line);
    if (v > 0x40) fail(line, "volume above 40");
    c.volume = uint8_t(0x10 + v);
  }
  if (fx != "...") {
    if (fx.size() != 3) fail(line, "bad effect " + fx);
    c.effect = uint8_t(hex(fx.substr(0, 1), line));
    c.param = uint8_t(hex(fx.substr(1), line));
  }
  return c;
}

// One cycle (or a loop's worth) of each kind of wave, as signed bytes.
std::vector<int8_t> synthesize(const std::string& kind, int length, double duty, int line) {
  // Raw values of any scale are collected first and normalised once all are known.
  std::vector<double> w(size_t(length), 0.0);
  // A fixed seed makes every build produce the same noise bytes.
  uint32_t seed = 0x1234567u;
  auto noise = [&seed] {
    // A 32-bit linear congruential step that wraps modulo 2^32. The top 24 bits, divided by 2^23,
    // fall in [0, 2), so the result lies in [-1, 1).
    seed = seed * 1664525u + 1013904223u;
    return double(seed >> 8) / 8388608.0 - 1.0;
  };
  for (int i = 0; i < length; ++i) {
    const double x = double(i) / length;  // one cycle over the sample
    double v = 0;
    if (kind == "sine") {
      v = std::sin(Tau * x);
    } else if (kind == "celesta") {
      v = std::sin(Tau * x) + 0.3 * std::sin(2 * Tau * x) + 0.12 * std::sin(4 * Tau * x + 0.7);
    } else if (kind == "pulse") {
      // A few harmonics only: a soft edge that does not alias when played high.
      for (int h = 1; h <= 7; ++h)
        v += std::sin(std::numbers::pi * h * duty) / h * std::cos(Tau * h * (x - duty / 2));
    } else if (kind == "saw") {
      // Odd harmonics are added at full weight and even ones at 0.7.
      for (int h = 1; h <= 9; ++h) v += std::sin(Tau * h * x) / h * (h % 2 ? 1.0 : 0.7);
    } else if (kind == "triangle") {
      // Rises from -1 at x = 0 to 1 at x = 0.5, then falls back toward -1.
      v = x < 0.5 ? 4 * x - 1 : 3 - 4 * x;
      v = 0.8 * v + 0.2 * std::sin(Tau * x);
    } else if (kind == "noise") {
      v = noise();
    } else if (kind == "metal") {
      // Inharmonic partials, as from small bells shaken together.
      const double partials[] = {23, 31, 37, 47, 59};
      for (double p : partials) v += std::sin(Tau * p * x + p);
      v += 0.6 * noise();
    } else {
      fail(line, "unknown wave " + kind);
    }
    w[size_t(i)] = v;
  }
  // The largest magnitude is scaled to 120, short of the 127 limit: a sine runs from -120 to 120.
  // An all-zero wave is divided by 1 instead of 0.
  double peak = 0;
  for (double v : w) peak = std::max(peak, std::abs(v));
  std::vector<int8_t> out;
  for (double v : w) out.push_back(int8_t(std::lround(v / (peak > 0 ? peak : 1) * 120.0)));
  return out;
}

// current points into song.patterns. std::map nodes do not move, so the pointer stays valid as
// later patterns are added.
Song parse(std::istream& in) {
  Song song;
  Pattern* current = nullptr;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    // '#' opens a comment where it starts a word; inside a note it is a sharp.
    for (size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 1))
      if (at == 0 || text[at - 1] == ' ' || text[at - 1] == '\t') {
        // A sharp such as "C#5" follows a letter, so it survives. A '#' after a space or tab, or
        // at the line start, cuts the rest.
        text.resize(at);
        break;
      }
    std::istringstream words(text);
    std::string head;
    if (!(words >> head)) continue;
    // A line whose first word starts with a digit is a row of the last pattern directive.
    if (std::isdigit(static_cast<unsigned char>(head[0]))) {
      if (current == nullptr) fail(line, "row outside a pattern");
      const int row = std::stoi(head);
      if (row < 0 || row >= current->rows) fail(line, "row out of range");
      std::vector<Cell> cells;
      std::string rest;
      std::getline(words, rest);
      std::istringstream parts(rest);
      std::string part;
      // Text between the row number and the first bar is discarded. A trailing bar yields an empty
      // part, which parseCell rejects.
      std::getline(parts, part, '|');  // before the first bar
      while (std::getline(parts, part, '|')) cells.push_back(parseCell(part, line));
      if (cells.size() != Channels) fail(line, "a row needs 4 cells");
      // Writing the same row twice keeps the later one.
      current->lines[row] = cells;
    } else if (head == "speed") {
      words >> song.speed;
    } else if (head == "tempo") {
      words >> song.tempo;
    } else if (head == "restart") {
      words >> song.restart;
    } else if (head == "order") {
      // Every integer left on the line becomes one order entry.
      for (int p; words >> p;) song.order.push_back(p);
    } else if (head == "pattern") {
      int n = 0;
      words >> n;
      // operator[] creates the pattern or reuses it, so naming a pattern again keeps its rows
      // already written. Keys other than rows= are ignored.
      Pattern& p = song.patterns[n];
      for (std::string kv; words >> kv;)
        if (kv.rfind("rows=", 0) == 0) p.rows = std::stoi(kv.substr(5));
      current = &p;
    } else if (head == "instrument") {
      int n = 0;
      words >> n;
      // Each directive builds a fresh instrument and replaces any earlier one with the same
      // number. The sample is synthesised only after all keys are read, so key order does not
      // matter. With no wave key the kind stays empty, and synthesize rejects it.
      Instrument ins;
      std::string kind;
      int length = 32;
      double duty = 0.5;
      for (std::string kv; words >> kv;) {
        const size_t eq = kv.find('=');
        if (eq == std::string::npos) fail(line, "expected key=value");
        const std::string key = kv.substr(0, eq), value = kv.substr(eq + 1);
        if (key == "wave")
          kind = value;
        else if (key == "length")
          length = std::stoi(value);
        else if (key == "duty")
          duty = std::stod(value);
        else if (key == "volume")
          ins.volume = std::stoi(value);
        else if (key == "relnote")
          ins.relnote = std::stoi(value);
        else if (key == "finetune")
          ins.finetune = std::stoi(value);
        else if (key == "loop")
          ins.loop = value == "pingpong" ? 2 : value == "yes" ? 1 : 0;
        else if (key == "envloop") {
          const size_t colon = value.find(':');
          if (colon == std::string::npos) fail(line, "envloop is first:last");
          ins.loopStart = std::stoi(value.substr(0, colon));
          ins.loopEnd = std::stoi(value.substr(colon + 1));
        } else if (key == "sustain")
          ins.sustain = std::stoi(value);
        else if (key == "fadeout")
          ins.fadeout = std::stoi(value);
        else if (key == "envelope") {
          std::istringstream pts(value);
          for (std::string pt; std::getline(pts, pt, ',');) {
            const size_t colon = pt.find(':');
            if (colon == std::string::npos) fail(line, "envelope points are tick:value");
            ins.envelope.emplace_back(std::stoi(pt.substr(0, colon)),
                                      std::stoi(pt.substr(colon + 1)));
          }
          // The module's instrument header has room for exactly 12 points.
          if (ins.envelope.size() > 12) fail(line, "at most 12 envelope points");
        } else
          fail(line, "unknown key " + key);
      }
      if (length < 2 || length > 4096) fail(line, "sample length out of range");
      ins.sample = synthesize(kind, length, duty, line);
      song.instruments[n] = ins;
    } else {
      fail(line, "unknown directive " + head);
    }
  }
  return song;
}

// Every multi-byte value is written little-endian, as the XM format stores them.
struct Writer {
  std::vector<uint8_t> bytes;
  void u8(int v) { bytes.push_back(uint8_t(v)); }
  void u16(int v) { u8(v & 0xFF), u8((v >> 8) & 0xFF); }
  void u32(uint32_t v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); }
  void text(const std::string& s, size_t width) {
    for (size_t i = 0; i < width; ++i) u8(i < s.size() ? s[i] : 0);
  }
  void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
};

std::vector<uint8_t> buildModule(const Song& song) {
  // Patterns run from 0 to the highest number, and gaps become empty 64-row patterns. Instruments
  // are numbered from 1, so the count is the highest number: with instruments 1 and 3 it is 3, and
  // instrument 2 is written empty.
  const int patterns = song.patterns.empty() ? 0 : song.patterns.rbegin()->first + 1;
  const int instruments = song.instruments.empty() ? 0 : song.instruments.rbegin()->first;
  Writer w;
  w.text("Extended Module: ", 17);
  w.zeros(20);  // no title
  w.u8(0x1A);
  w.text("FastTracker v2.00   ", 20);
  w.u16(0x0104);
  // 276 counts from this field: 4 bytes for itself, eight 16-bit fields, and the 256-byte order
  // table.
  w.u32(276);
  w.u16(int(song.order.size()));
  w.u16(song.restart);
  w.u16(Channels);
  w.u16(patterns);
  w.u16(instruments);
  w.u16(1);  // linear frequencies
  w.u16(song.speed);
  w.u16(song.tempo);
  // The order table is always 256 bytes, and each entry is kept to one byte.
  for (int i = 0; i < 256; ++i) w.u8(i < int(song.order.size()) ? song.order[size_t(i)] : 0);

  for (int n = 0; n < patterns; ++n) {
    const auto it = song.patterns.find(n);
    const int rows = it == song.patterns.end() ? 64 : it->second.rows;
    Writer data;
    for (int r = 0; r < rows; ++r) {
      std::vector<Cell> cells(Channels);
      if (it != song.patterns.end())
        if (const auto row = it->second.lines.find(r); row != it->second.lines.end())
          cells = row->second;
      for (const Cell& c : cells) {
        // The XM packing: when all five fields are present, the cell is written as five raw bytes.
        // Otherwise a byte with the top bit set tells which fields follow. For example, an empty
        // cell is just 0x80, and "--- .. .. F00" becomes 0x88, 0x0F.
        const int flags = (c.note ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume ? 4 : 0) |
                          (c.effect ? 8 : 0) | (c.param ? 16 : 0);
        if (flags == 31) {
          data.u8(c.note), data.u8(c.instrument), data.u8(c.volume), data.u8(c.effect),
              data.u8(c.param);
          continue;
        }
        data.u8(0x80 | flags);
        if (c.note) data.u8(c.note);
        if (c.instrument) data.u8(c.instrument);
        if (c.volume) data.u8(c.volume);
        if (c.effect) data.u8(c.effect);
        if (c.param) data.u8(c.param);
      }
    }
    // The pattern header is 9 bytes: this length, a packing type of 0, the row count and the
    // packed size.
    w.u32(9);
    w.u8(0);
    w.u16(rows);
    w.u16(int(data.bytes.size()));
    w.bytes.insert(w.bytes.end(), data.bytes.begin(), data.bytes.end());
  }

  for (int n = 1; n <= instruments; ++n) {
    const auto it = song.instruments.find(n);
    if (it == song.instruments.end()) {
      // An empty instrument is 29 bytes: the size, a 22-byte name, the type and a sample count of
      // 0.
      w.u32(29);
      w.zeros(25);
      continue;
    }
    const Instrument& ins = it->second;
    w.u32(241);   // the header ends at the fadeout: no reserved bytes
    w.zeros(22);  // no name
    w.u8(0);
    w.u16(1);
    // The sample header size: three 32-bit fields, six single bytes and a 22-byte name.
    w.u32(40);
    w.zeros(96);  // every note plays the one sample
    for (size_t p = 0; p < 12; ++p) {
      w.u16(p < ins.envelope.size() ? ins.envelope[p].first : 0);
      w.u16(p < ins.envelope.size() ? ins.envelope[p].second : 0);
    }
    w.zeros(48);  // no panning envelope
    w.u8(int(ins.envelope.size()));
    w.u8(0);
    w.u8(std::max(ins.sustain, 0));
    w.u8(std::max(ins.loopStart, 0)), w.u8(std::max(ins.loopEnd, 0));
    w.u8(0), w.u8(0), w.u8(0);
    // Bit 1 turns the volume envelope on, bit 2 uses the sustain point and bit 4 the loop. All
    // stay clear when there are no points.
    w.u8(ins.envelope.empty() ? 0
                              : (1 | (ins.sustain >= 0 ? 2 : 0) | (ins.loopStart >= 0 ? 4 : 0)));
    w.u8(0);
    w.zeros(4);  // no automatic vibrato
    w.u16(ins.fadeout);
    const int length = int(ins.sample.size());
    w.u32(uint32_t(length));
    w.u32(0);
    // A looping sample loops over its whole length from 0, since synthesize makes exactly one
    // cycle.
    w.u32(ins.loop ? uint32_t(length) : 0);
    w.u8(ins.volume);
    // A negative value is stored as its two's-complement byte: -12 becomes 0xF4.
    w.u8(ins.finetune & 0xFF);
    w.u8(ins.loop);
    w.u8(0x80);  // centre
    w.u8(ins.relnote & 0xFF);
    w.u8(0);
    w.zeros(22);
    // Each sample is stored as the difference from the one before, wrapping in a byte. For
    // example, 100 followed by -100 gives -200, which is stored as 56.
    int8_t previous = 0;
    for (int8_t s : ins.sample) {
      w.u8(uint8_t(s - previous));
      previous = s;
    }
  }
  return w.bytes;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // False when the file could not be opened or the write failed.
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_soundtrack <song.trk> <out.xm> <out.jc>\n");
    // 2 signals wrong usage; 1 signals any other failure.
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "make_soundtrack: cannot read %s\n", argv[1]);
    return 1;
  }
  try {
    const std::vector<uint8_t> module = buildModule(parse(in));
    const std::vector<uint8_t> blob = jcalg1::pack(module.data(), module.size());
    // The blob is unpacked into a buffer of exactly the module's size. Both the returned length
    // and the bytes must match before any file is written.
    std::vector<uint8_t> check(module.size());
    if (jcalg1::unpack(blob.data(), blob.size(), check.data(), check.size()) !=
            int32_t(module.size()) ||
        check != module)
      throw std::runtime_error("the packed soundtrack does not unpack to the module");
    // The files are written in order, and the blob is not written if the module could not be.
    if (!writeFile(argv[2], module) || !writeFile(argv[3], blob))
      throw std::runtime_error("cannot write");
    std::printf("soundtrack: module %zu bytes, packed %zu bytes\n", module.size(), blob.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_soundtrack: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
