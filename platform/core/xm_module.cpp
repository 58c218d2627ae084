/*
 * Parses an XM module from a byte buffer into a Module, refusing with a readable reason anything
 * the player cannot play. load reads the fixed header and order list, then each pattern's packed
 * cells, then each instrument's header followed by its sample headers and delta-coded sample data.
 * One offset `at` is passed by reference through the readers, so each starts where the last ended.
 * Every read goes through View, whose has() check must come before its unchecked u8, u16 and u32.
 */
#include "platform/core/xm_module.h"

#include <algorithm>
#include <cstring>

#include "platform/core/resampler.h"

namespace xm {
namespace {

constexpr size_t HeaderStart = 60;  // the header's size field
constexpr size_t InstrumentHeaderMax = 263;
constexpr size_t SampleHeaderSize = 40;
constexpr int32_t MaxInstruments = 128;
constexpr int32_t MaxSamples = 16;
constexpr int32_t MaxPatterns = 256;

// The bytes of the file as a bounded view: every read is checked, and a
// short view reads as zeros past its end only where asked for.
struct View {
  const uint8_t* data = nullptr;
  size_t size = 0;

  // Written as count <= size - at rather than at + count <= size, so a huge count cannot overflow
  // the sum.
  bool has(size_t at, size_t count) const { return at <= size && count <= size - at; }
  // The readers are little-endian and unchecked: a caller must have proved the bytes with has()
  // first.
  uint32_t u8(size_t at) const { return data[at]; }
  uint32_t u16(size_t at) const { return data[at] | uint32_t(data[at + 1]) << 8; }
  uint32_t u32(size_t at) const { return u16(at) | u16(at + 2) << 16; }
};

std::string where(int32_t pattern, int32_t row, int32_t channel) {
  return "pattern " + std::to_string(pattern) + " row " + std::to_string(row) + " channel " +
         std::to_string(channel);
}

// What the player plays of the effect column; the rest is refused, named.
std::string effectRefusal(const Cell& c) {
  switch (c.effect) {
    case 0x0:
    case 0x1:
    case 0x2:
    case 0x3:
    case 0x4:
    case 0x5:
    case 0x6:
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB:
    case 0xC:
    case 0xD:
    case 0xF:
    case 0x10:
    case 0x14:
      return "";
    case 0xE: {
      const int32_t sub = c.param >> 4;
      if (sub == 0x0 || sub == 0x1 || sub == 0x2 || sub == 0xA || sub == 0xB || sub == 0xC)
        return "";
      return "effect E" + std::string(1, "0123456789ABCDEF"[sub]) + "x is not played";
    }
    default:
      return "effect " + std::to_string(c.effect) + " is not played";
  }
}

// Set volume, volume slides, fine volume slides and set panning.
std::string volumeRefusal(const Cell& c) {
  const int32_t kind = c.volume >> 4;
  if (c.volume <= 0x50 || (kind >= 0x6 && kind <= 0x9) || kind == 0xC) return "";
  return "volume column command " + std::to_string(c.volume) + " is not played";
}

std::string readCells(const View& file, size_t at, size_t packed, int32_t index, int32_t channels,
                      Pattern& pattern) {
  // Every cell starts empty, row-major at row * channels + ch, so packed data that ends early
  // leaves the remaining cells silent.
  pattern.cells.assign(size_t(pattern.rows) * size_t(channels), Cell{});
  size_t p = at;
  const size_t end = at + packed;
  for (int32_t row = 0; row < pattern.rows && p < end; ++row)
    for (int32_t ch = 0; ch < channels && p < end; ++ch) {
      Cell& c = pattern.cells[size_t(row * channels + ch)];
      uint32_t flags = 0x1F;
      // A byte with the high bit set is a packing byte whose low five bits pick which of note,
      // instrument, volume, effect and param follow. Any other byte is itself the note of a full
      // five-byte cell.
      if (file.u8(p) & 0x80) flags = file.u8(p++);
      uint8_t* fields[] = {&c.note, &c.instrument, &c.volume, &c.effect, &c.param};
      for (int32_t f = 0; f < 5; ++f) {
        if (!(flags & (1u << f))) continue;
        if (p >= end) return where(index, row, ch) + ": the packed pattern ends inside a cell";
        *fields[f] = uint8_t(file.u8(p++));
      }
      if (c.note > NoteOff)
        return where(index, row, ch) + ": note " + std::to_string(c.note) + " is out of range";
      // Checked only against 128, not the module's instrument count; the player turns a missing
      // instrument into none.
      if (c.instrument > MaxInstruments)
        return where(index, row, ch) + ": instrument " + std::to_string(c.instrument) +
               " is out of range";
      std::string refusal = effectRefusal(c);
      // The effect column is checked first, so a cell with both refusals reports the effect.
      if (refusal.empty()) refusal = volumeRefusal(c);
      if (!refusal.empty()) return where(index, row, ch) + ": " + refusal;
    }
  return "";
}

std::string readPatterns(const View& file, size_t& at, int32_t count, int32_t channels, Module& m) {
  m.patterns.resize(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const std::string name = "pattern " + std::to_string(i);
    // Nine bytes: header length (4), packing (1), rows (2) and packed size (2).
    if (!file.has(at, 9)) return name + ": the header runs past the end of the file";
    const uint32_t headerLength = file.u32(at);
    if (headerLength < 9) return name + ": its header is too short";
    if (file.u8(at + 4) != 0) return name + ": unknown packing";
    const int32_t rows = int32_t(file.u16(at + 5));
    const size_t packed = file.u16(at + 7);
    if (rows < 1 || rows > 256) return name + ": " + std::to_string(rows) + " rows";
    // The header may be longer than nine bytes; its stated length is skipped whole before the
    // cells.
    if (!file.has(at, size_t(headerLength)) || !file.has(at + headerLength, packed))
      return name + ": its data runs past the end of the file";
    at += headerLength;
    m.patterns[size_t(i)].rows = rows;
    if (std::string r = readCells(file, at, packed, i, channels, m.patterns[size_t(i)]); !r.empty())
      return r;
    at += packed;
  }
  return "";
}

std::string readEnvelope(const uint8_t* h, size_t pointsAt, size_t countAt, size_t sustainAt,
                         size_t loopAt, size_t typeAt, const std::string& name, Envelope& e) {
  const uint32_t type = h[typeAt];
  e.on = (type & 1) != 0;
  if (!e.on) return "";
  e.count = h[countAt];
  if (e.count < 1 || e.count > 12)
    return name + ": " + std::to_string(e.count) + " envelope points";
  for (int32_t p = 0; p < e.count; ++p) {
    const uint8_t* q = h + pointsAt + size_t(p) * 4;
    // Each point is two little-endian 16-bit words, tick then value, four bytes apart.
    e.points[size_t(p)] = {int32_t(q[0] | q[1] << 8), int32_t(q[2] | q[3] << 8)};
    if (e.points[size_t(p)].value > 64) return name + ": an envelope point above 64";
    // Ticks must strictly rise, which keeps the player's interpolation from dividing by zero.
    if (p > 0 && e.points[size_t(p)].tick <= e.points[size_t(p - 1)].tick)
      return name + ": envelope points out of order";
  }
  e.sustains = (type & 2) != 0;
  e.loops = (type & 4) != 0;
  e.sustain = h[sustainAt];
  e.loopStart = h[loopAt];
  e.loopEnd = h[loopAt + 1];
  // Sustain and loop indices must name existing points, since the player indexes points by them.
  if ((e.sustains && e.sustain >= e.count) ||
      (e.loops && (e.loopStart > e.loopEnd || e.loopEnd >= e.count)))
    return name + ": an envelope's sustain or loop point lies past its last point";
  return "";
}

// The wave as the resampler reads it. A loop is carried on past its end so
// that, once a position wraps back by whole loops, the samples around it are
// the loop's own on both sides, however short the loop.
void layOut(std::vector<int16_t> samples, int32_t loopStart, int32_t loopLength, bool pingPong,
            Sample& s) {
  s.length = int32_t(samples.size());
  s.loops = loopLength > 0;
  if (!s.loops) {
    s.wave = resampler::padded(samples);
    return;
  }
  // Anything after the loop's end is dropped. The loop never reaches past the samples, so this
  // only shortens.
  samples.resize(size_t(loopStart + loopLength));
  if (pingPong) {
    // The loop is appended in reverse, its last sample first. A ping-pong loop of 4 samples
    // becomes a forward loop of 8.
    for (int32_t i = loopStart + loopLength - 1; i >= loopStart; --i)
      samples.push_back(samples[size_t(i)]);
    loopLength *= 2;
  }
  const int32_t reach = resampler::Pad;
  // The loop repeats the smallest whole number of times that covers the resampler's reach. A
  // position that jumps back by wrapBy then still has a full reach of loop samples behind it.
  const int32_t loops = (reach + loopLength - 1) / loopLength;
  s.wrapBy = loops * loopLength;
  // A position at wrapAt goes back wrapBy to loopStart + reach. Copies run to wrapAt + reach, so
  // reading ahead of any position below wrapAt stays in the array.
  s.wrapAt = loopStart + reach + s.wrapBy;
  const int32_t needed = s.wrapAt + reach;
  for (int32_t i = int32_t(samples.size()); i < needed; ++i)
    samples.push_back(samples[size_t(loopStart + (i - loopStart) % loopLength)]);
  // For a looped sample, length becomes the extended array's length, not the file's.
  s.length = int32_t(samples.size());
  s.wave = resampler::padded(samples);
}

std::vector<int16_t> decode(const View& file, size_t at, int32_t count, int32_t bits) {
  std::vector<int16_t> out(static_cast<size_t>(count));
  int32_t value = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (bits == 16) {
      // Each value is the previous plus a delta, wrapping in 16 bits.
      value = int16_t(value + int32_t(file.u16(at + size_t(i) * 2)));
      out[size_t(i)] = int16_t(value);
    } else {
      // Eight-bit deltas wrap in 8 bits, then scale by 256 to 16 bits. Deltas 10 and 250 give 10,
      // then int8(260) = 4, stored as 2560 and 1024.
      value = int8_t(value + int32_t(file.u8(at + size_t(i))));
      out[size_t(i)] = int16_t(value * 256);
    }
  }
  return out;
}

std::string readSamples(const View& file, size_t& at, int32_t count, const std::string& name,
                        Instrument& ins) {
  struct Header {
    uint32_t length, loopStart, loopLength;
    uint32_t type;
  };
  // All of an instrument's sample headers come first, then all their data in the same order;
  // headers are kept to size the second pass.
  std::vector<Header> headers(static_cast<size_t>(count));
  if (!file.has(at, SampleHeaderSize * size_t(count)))
    return name + ": its samples run past the end of the file";
  ins.samples.resize(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const size_t h = at + size_t(i) * SampleHeaderSize;
    Sample& s = ins.samples[size_t(i)];
    headers[size_t(i)] = {file.u32(h), file.u32(h + 4), file.u32(h + 8), file.u8(h + 14)};
    // Volume is capped at 64; finetune and relative note are signed bytes.
    s.volume = std::min<int32_t>(int32_t(file.u8(h + 12)), 64);
    s.finetune = int8_t(file.u8(h + 13));
    s.pan = int32_t(file.u8(h + 15));
    s.relativeNote = int8_t(file.u8(h + 16));
    s.bits = (headers[size_t(i)].type & 0x10) ? 16 : 8;
    if (file.u8(h + 17) == 0xAD) return name + ": compressed samples are not played";
  }
  at += SampleHeaderSize * size_t(count);
  for (int32_t i = 0; i < count; ++i) {
    const Header& h = headers[size_t(i)];
    Sample& s = ins.samples[size_t(i)];
    // File lengths are in bytes: a 16-bit sample of 1000 bytes with loop start 300 has 500 samples
    // and loop start 150.
    const uint32_t unit = uint32_t(s.bits / 8);
    if (!file.has(at, h.length)) return name + ": sample data runs past the end of the file";
    const int32_t length = int32_t(h.length / unit);
    int32_t loopStart = int32_t(std::min(h.loopStart / unit, uint32_t(length)));
    // The loop is clipped to lie within the sample, and a zero length leaves it unlooped.
    int32_t loopLength = int32_t(std::min(h.loopLength / unit, uint32_t(length - loopStart)));
    // Type bits 0–1 choose the loop. Bit 1 means ping-pong, so type 3 plays as ping-pong too.
    if ((h.type & 3) == 0) loopLength = 0;
    layOut(decode(file, at, length, s.bits), loopStart, loopLength, (h.type & 2) != 0, s);
    at += h.length;
  }
  return "";
}

std::string readInstrument(const View& file, size_t& at, int32_t number, Instrument& ins) {
  const std::string name = "instrument " + std::to_string(number);
  // The size field plus enough of the header to reach the sample count at bytes 27–28.
  if (!file.has(at, 29)) return name + ": the header runs past the end of the file";
  const uint32_t size = file.u32(at);
  if (size < 29 || !file.has(at, size)) return name + ": the header's size is wrong";
  // Fields the header is too short for read as zeros.
  std::array<uint8_t, InstrumentHeaderMax> h{};
  // At most 263 bytes are copied; the rest of a shorter header stays zero.
  std::memcpy(h.data(), file.data + at, std::min<size_t>(size, h.size()));
  const int32_t samples = int32_t(h[27] | h[28] << 8);
  // The next read starts after the header's own stated size, wherever the fields used end.
  at += size;
  // An instrument with no samples has no sample headers; it keeps its defaults, and the player
  // silences its notes.
  if (samples == 0) return "";
  if (samples > MaxSamples) return name + ": " + std::to_string(samples) + " samples";
  std::copy(h.begin() + 33, h.begin() + 33 + 96, ins.sampleForNote.begin());
  // Volume envelope points sit at 129 and panning points at 177. Counts are at 225/226, sustains
  // at 227/230, loop start and end at 228–229/231–232, and types at 233/234.
  if (std::string r = readEnvelope(h.data(), 129, 225, 227, 228, 233, name, ins.volume); !r.empty())
    return r;
  if (std::string r = readEnvelope(h.data(), 177, 226, 230, 231, 234, name, ins.panning);
      !r.empty())
    return r;
  if (h[237] != 0 && h[238] != 0) return name + ": automatic vibrato is not played";
  ins.fadeout = int32_t(h[239] | h[240] << 8);
  return readSamples(file, at, samples, name, ins);
}

std::string readHeader(const View& file, Module& m, int32_t& patterns, int32_t& instruments) {
  // Eighty bytes: the 60 fixed bytes before the size field plus the 20 that follow it, up to the
  // order table.
  if (!file.has(0, HeaderStart + 20) || std::memcmp(file.data, "Extended Module: ", 17) != 0)
    return "not an XM module";
  if (file.u16(58) != 0x0104)
    return "XM version " + std::to_string(file.u16(58)) + " is not played";
  const char* title = reinterpret_cast<const char*>(file.data + 17);
  // The title is at most 20 bytes, ends at the first zero byte and loses trailing spaces.
  m.title.assign(title, strnlen(title, 20));
  while (!m.title.empty() && m.title.back() == ' ') m.title.pop_back();
  const uint32_t headerSize = file.u32(HeaderStart);
  // The size counts from its own field at 60, so patterns start at 60 + headerSize.
  if (headerSize < 20 || !file.has(HeaderStart, headerSize)) return "the header's size is wrong";
  const int32_t length = int32_t(file.u16(64));
  m.restart = int32_t(file.u16(66));
  m.channels = int32_t(file.u16(68));
  patterns = int32_t(file.u16(70));
  instruments = int32_t(file.u16(72));
  m.speed = int32_t(file.u16(76));
  m.tempo = int32_t(file.u16(78));
  // The order table at 80 must fit in the header: 256 orders need a size of at least 276.
  if (length < 1 || length > 256 || headerSize < 20 + uint32_t(length))
    return "order list of " + std::to_string(length);
  if (m.channels < 1 || m.channels > MaxChannels) return std::to_string(m.channels) + " channels";
  if (patterns > MaxPatterns) return std::to_string(patterns) + " patterns";
  if (instruments > MaxInstruments) return std::to_string(instruments) + " instruments";
  // Bit 0 of the flags selects the linear frequency table, the only one the player computes.
  if ((file.u16(74) & 1) == 0) return "the Amiga frequency table is not played";
  // Speed below 32 and tempo from 32 up match the player's SetSpeed split at 32.
  if (m.speed < 1 || m.speed > 31 || m.tempo < 32 || m.tempo > 255)
    return "speed " + std::to_string(m.speed) + ", tempo " + std::to_string(m.tempo);
  // Orders are taken as read here; load remaps those beyond the last pattern.
  for (int32_t i = 0; i < length; ++i) m.orders.push_back(int32_t(file.u8(80 + size_t(i))));
  return "";
}

}  // namespace

std::string load(const uint8_t* bytes, size_t size, Module& module) {
  // The module is built in a local and moved out only on success, so a refused file leaves
  // `module` untouched.
  Module m;
  // A null buffer reads as empty, and the header check refuses it.
  const View file{bytes, bytes == nullptr ? 0 : size};
  int32_t patterns = 0, instruments = 0;
  if (std::string r = readHeader(file, m, patterns, instruments); !r.empty()) return r;
  size_t at = HeaderStart + file.u32(HeaderStart);
  if (std::string r = readPatterns(file, at, patterns, m.channels, m); !r.empty()) return r;
  m.instruments.resize(size_t(instruments));
  for (int32_t i = 0; i < instruments; ++i)
    if (std::string r = readInstrument(file, at, i + 1, m.instruments[size_t(i)]); !r.empty())
      return r;
  // An order past the last pattern plays an empty one, as trackers do.
  for (int32_t& order : m.orders)
    if (order >= patterns) order = patterns;
  // The empty pattern is appended at index `patterns`, the value given to every out-of-range
  // order. With no patterns, every order plays it.
  if (std::any_of(m.orders.begin(), m.orders.end(), [&](int32_t o) { return o == patterns; }))
    m.patterns.push_back(Pattern{64, std::vector<Cell>(size_t(64 * m.channels))});
  module = std::move(m);
  return "";
}

}  // namespace xm
