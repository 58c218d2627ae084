#include "platform/jcalg1.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace jcalg1 {
namespace {

uint32_t load32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void store32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Reads whole little-endian words, most significant bit first; a word that
// is not all there counts as the end of the stream.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), words_(size / 4) {}

  uint32_t bit() {
    if (left_ == 0) {
      if (next_ >= words_) {
        failed_ = true;
        return 0;
      }
      word_ = load32(data_ + 4 * next_++);
      left_ = 32;
    }
    --left_;
    return (word_ >> left_) & 1u;
  }

  uint64_t bits(uint32_t n) {
    uint64_t v = 0;
    for (uint32_t i = 0; i < n; ++i) v = (v << 1) | bit();
    return v;
  }

  // At least 2; anything past 32 bits can only come from a damaged stream.
  uint64_t gamma() {
    uint64_t v = 1;
    do {
      v = 2 * v + bit();
      if (v > 0xFFFFFFFFull) failed_ = true;
    } while (!failed_ && bit() != 0);
    return v;
  }

  bool failed() const { return failed_; }

 private:
  const uint8_t* data_;
  size_t words_;
  size_t next_ = 0;
  uint32_t word_ = 0;
  uint32_t left_ = 0;
  bool failed_ = false;
};

class BitWriter {
 public:
  void put(uint32_t value, uint32_t n) {
    for (uint32_t i = n; i-- > 0;) {
      word_ = (word_ << 1) | ((value >> i) & 1u);
      if (++used_ == 32) flushWord();
    }
  }
  void gamma(uint32_t n) {
    const int top = std::bit_width(n) - 1;
    for (int i = top - 1; i >= 0; --i) {
      put((n >> i) & 1u, 1);
      put(i > 0 ? 1 : 0, 1);
    }
  }
  std::vector<uint8_t> finish(std::vector<uint8_t> out) {
    if (used_ > 0) {
      word_ <<= (32 - used_);
      used_ = 32;
      flushWord();
    }
    out.insert(out.end(), bytes_.begin(), bytes_.end());
    return out;
  }

 private:
  void flushWord() {
    store32(bytes_, word_);
    word_ = 0;
    used_ = 0;
  }
  std::vector<uint8_t> bytes_;
  uint32_t word_ = 0;
  uint32_t used_ = 0;
};

// How many more bytes a far match must be than its coded length.
uint32_t lengthBonus(uint32_t offset) {
  if (offset >= 0x10000) return 3;
  if (offset >= 0x37FF) return 2;
  if (offset >= 0x27F) return 1;
  if (offset <= 127) return 4;
  return 0;
}

uint32_t gammaBits(uint32_t n) { return 2 * uint32_t(std::bit_width(n) - 1); }

enum class Token : uint8_t { Literal, ZeroByte, NearByte, Short, Repeat, Match, Raw };

constexpr uint32_t RawBlock = 256;
constexpr uint32_t None = std::numeric_limits<uint32_t>::max();

// One way of reaching a position: the token that ends there, and what it
// leaves behind: the repeat offset and the literal mode (0: eight-bit
// literals, 1: seven bits above a base).
struct Step {
  uint32_t cost = None;
  uint32_t from = 0;  // where the token starts
  uint8_t fromSlot = 0;
  Token token = Token::Literal;
  uint8_t mode = 0;
  uint32_t offset = 0;
  uint32_t lastOffset = 1;
  uint32_t end = 0;
};

struct Candidate {
  uint32_t offset;
  uint32_t length;
};

// Matches are cut at this length; a longer run takes a second match, which
// costs a few bits and keeps the search linear.
constexpr uint32_t MaxLength = 1024;

uint32_t matchLength(const uint8_t* data, size_t size, size_t at, size_t offset, uint32_t limit = MaxLength) {
  const size_t most = std::min(size - at, size_t(limit));
  size_t n = 0;
  while (n < most && data[at + n] == data[at + n - offset]) ++n;
  return uint32_t(n);
}

// Longer matches are only tried at their full length: past this, every
// reasonable parse takes the whole match anyway.
constexpr uint32_t NiceLength = 96;
constexpr int ChainLimit = 768;

struct Matches {
  // Per position, the matches longer than every match nearer to it: a
  // nearer offset is never dearer for the same length.
  std::vector<std::vector<Candidate>> far;
  // Per position, every offset up to 127 that matches two bytes or more
  // (up to five): each leaves its own repeat offset, so more than one is kept.
  std::vector<std::vector<Candidate>> near;
};

Matches findMatches(const uint8_t* data, size_t size) {
  Matches m;
  m.far.resize(size);
  m.near.resize(size);
  if (size < 2) return m;
  std::vector<int32_t> head(65536, -1);
  std::vector<int32_t> chain(size, -1);
  for (size_t i = 0; i + 1 < size; ++i) {
    // The two nearest offsets for each length are plenty of choice.
    std::array<int, 6> kept{};
    for (uint32_t o = 1; o <= 127 && o <= i && kept[5] < 2; ++o) {
      if (data[i] != data[i - o] || data[i + 1] != data[i + 1 - o]) continue;
      const uint32_t length = matchLength(data, size, i, o, 5);
      if (kept[length] >= 2) continue;
      m.near[i].push_back({o, length});
      for (uint32_t k = 2; k <= length; ++k) ++kept[k];
    }
    const uint32_t key = uint32_t(data[i]) | uint32_t(data[i + 1]) << 8;
    uint32_t best = 1;
    int walked = 0;
    for (int32_t j = head[key]; j >= 0 && walked < ChainLimit; j = chain[size_t(j)], ++walked) {
      const uint32_t offset = uint32_t(i - size_t(j));
      const uint32_t length = matchLength(data, size, i, offset);
      if (length > best) {
        m.far[i].push_back({offset, length});
        best = length;
        if (length >= NiceLength) break;  // long enough: take the nearest
      }
    }
    chain[i] = head[key];
    head[key] = int32_t(i);
  }
  return m;
}

struct Settings {
  uint32_t offsetBits = 8;
  int slots = 1;        // ways kept per position, each with another state
  int base = -1;        // base of the seven-bit literal mode; -1: not used
};

struct Parse {
  std::vector<Step> path;
  uint32_t bits = None;
  int base = -1;
};

constexpr uint32_t ToNarrow = 17;  // control code, width bit and base
constexpr uint32_t ToWide = 9;

bool narrowFits(uint8_t byte, int base) { return base >= 0 && uint8_t(byte - uint8_t(base)) < 128; }

Parse parse(const uint8_t* data, size_t size, const Settings& set, const Matches& matches) {
  const int slots = set.slots;
  const uint32_t offsetBits = set.offsetBits;
  std::vector<Step> at((size + 1) * size_t(slots));
  auto way = [&](size_t pos, int slot) -> Step& { return at[pos * size_t(slots) + size_t(slot)]; };
  way(0, 0).cost = 0;
  size_t i = 0;
  int slot = 0;
  auto relax = [&](size_t to, uint32_t cost, Token token, uint32_t offset, uint8_t mode) {
    const Step& origin = way(i, slot);
    const uint32_t total = origin.cost + cost;
    const bool setsOffset = token == Token::Short || token == Token::Match;
    const uint32_t last = setsOffset ? offset : origin.lastOffset;
    Step* target = nullptr;
    Step* worst = &way(to, 0);
    for (int k = 0; k < slots; ++k) {
      Step& w = way(to, k);
      if (w.cost != None && w.lastOffset == last && w.mode == mode) target = &w;
      if (w.cost > worst->cost) worst = &w;
    }
    if (target == nullptr) target = worst;
    if (total >= target->cost) return;
    *target = Step{total, uint32_t(i), uint8_t(slot), token, mode, offset, last, uint32_t(to)};
  };
  auto lengthsOf = [](uint32_t longest, uint32_t shortest, auto&& visit) {
    const uint32_t upTo = std::min(longest, NiceLength);
    for (uint32_t l = shortest; l <= upTo; ++l) visit(l);
    if (longest > upTo) visit(longest);
  };

  // Inside a long match nothing better starts: jump to its end.
  size_t skipTo = 0;
  for (i = 0; i < size; ++i) {
    if (i < skipTo) continue;
    if (!matches.far[i].empty() && matches.far[i].back().length >= NiceLength)
      skipTo = i + matches.far[i].back().length;
    for (slot = 0; slot < slots; ++slot) {
      const Step& here = way(i, slot);
      if (here.cost == None) continue;
      const uint8_t mode = here.mode;
      const bool fits = narrowFits(data[i], set.base);
      if (mode == 0) {
        relax(i + 1, 9, Token::Literal, 0, 0);
        if (fits) relax(i + 1, ToNarrow + 8, Token::Literal, 0, 1);
      } else {
        if (fits) relax(i + 1, 8, Token::Literal, 0, 1);
        relax(i + 1, ToWide + 9, Token::Literal, 0, 0);
      }
      // Bytes that nothing predicts go cheaper as a raw block of eight bits each.
      if (size - i >= RawBlock) relax(i + RawBlock, 8 + 8 * RawBlock + 1, Token::Raw, 0, mode);
      if (data[i] == 0) relax(i + 1, 7, Token::ZeroByte, 0, mode);
      for (uint32_t d = 1; d <= 14 && d <= i; ++d)
        if (data[i - d] == data[i]) {
          relax(i + 1, 7, Token::NearByte, d, mode);
          break;
        }
      for (const Candidate& c : matches.near[i])
        for (uint32_t k = 2; k <= c.length; ++k) relax(i + k, 12, Token::Short, c.offset, mode);
      const uint32_t last = here.lastOffset;
      if (last <= i) {
        const uint32_t l = matchLength(data, size, i, last);
        if (l >= 2) lengthsOf(l, 2, [&](uint32_t k) { relax(i + k, 4 + gammaBits(k), Token::Repeat, last, mode); });
      }
      uint32_t covered = 1;
      for (const Candidate& c : matches.far[i]) {
        const uint32_t bonus = lengthBonus(c.offset);
        const uint32_t high = (c.offset >> offsetBits) + 3;
        const uint32_t head = 2 + gammaBits(high) + offsetBits;
        const uint32_t shortest = std::max(covered + 1, bonus + 2);
        if (c.length >= shortest)
          lengthsOf(c.length, shortest,
                    [&](uint32_t k) { relax(i + k, head + gammaBits(k - bonus), Token::Match, c.offset, mode); });
        covered = std::max(covered, c.length);
      }
    }
  }
  Parse p;
  p.base = set.base;
  int bestSlot = 0;
  for (int k = 0; k < slots; ++k)
    if (way(size, k).cost < way(size, bestSlot).cost) bestSlot = k;
  p.bits = way(size, bestSlot).cost;
  for (size_t pos = size; pos > 0;) {
    const Step& s = way(pos, bestSlot);
    p.path.push_back(s);
    pos = s.from;
    bestSlot = s.fromSlot;
  }
  std::reverse(p.path.begin(), p.path.end());
  return p;
}

// The base whose 128-byte window holds the most bytes: deltas of smooth
// samples gather around zero, text around the letters.
int bestBase(const uint8_t* data, size_t size) {
  std::array<size_t, 256> count{};
  for (size_t i = 0; i < size; ++i) ++count[data[i]];
  int best = 0;
  size_t bestCount = 0;
  for (int b = 0; b < 256; ++b) {
    size_t n = 0;
    for (int k = 0; k < 128; ++k) n += count[size_t((b + k) & 255)];
    if (n > bestCount) bestCount = n, best = b;
  }
  return best;
}

std::vector<uint8_t> header(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out = {'J', 'C'};
  store32(out, uint32_t(size));
  store32(out, checksum(data, size));
  return out;
}

}  // namespace

uint32_t checksum(const uint8_t* data, size_t size) {
  uint32_t sum = 0;
  if (data == nullptr || size < 4) return 0;
  auto add = [&sum](uint32_t w) { sum = (sum + w) ^ (std::rotl(w, 1) + 1u); };
  size_t i = 0;
  for (; i + 4 <= size; i += 4) add(load32(data + i));
  if (i < size) add(load32(data + size - 4));
  return sum;
}

int32_t unpack(const uint8_t* blob, size_t blobSize, uint8_t* destination,
               size_t destinationSize) {
  if (blob == nullptr || destination == nullptr || blobSize < HeaderSize) return 0;
  if (blob[0] != 'J' || blob[1] != 'C') return 0;
  const uint32_t length = load32(blob + 2);
  const uint32_t stored = load32(blob + 6);
  if (length > destinationSize || length > uint32_t(std::numeric_limits<int32_t>::max())) return 0;

  BitReader in(blob + HeaderSize, blobSize - HeaderSize);
  uint8_t* out = destination;
  size_t pos = 0;
  uint64_t lastOffset = 1;
  uint32_t offsetBits = 8;
  uint32_t width = 8;
  uint32_t base = 0;
  bool ended = false;

  auto copy = [&](uint64_t offset, uint64_t count) {
    if (offset == 0 || offset > pos || count > length - pos) return false;
    for (uint64_t k = 0; k < count; ++k, ++pos) out[pos] = out[pos - offset];
    return true;
  };

  while (pos < length && !ended) {
    bool ok = true;
    if (in.bit() != 0) {
      const uint64_t v = in.bits(width) + base;
      if (!in.failed()) out[pos++] = uint8_t(v);
    } else if (in.bit() != 0) {
      const uint64_t h = in.gamma();
      if (h == 2) {
        const uint64_t count = in.gamma();
        ok = in.failed() || copy(lastOffset, count);
      } else {
        if (h - 3 != 0 && offsetBits >= 32) return 0;
        const uint64_t offset = ((h - 3) << offsetBits) + in.bits(offsetBits);
        const uint64_t count = in.gamma() + lengthBonus(uint32_t(std::min<uint64_t>(offset, 0xFFFFFFFFu)));
        lastOffset = offset;
        ok = in.failed() || copy(offset, count);
      }
    } else if (in.bit() == 0) {
      const uint64_t o = in.bits(7);
      const uint64_t n = 2 + in.bits(2);
      if (in.failed()) break;
      if (o > 0) {
        lastOffset = o;
        ok = copy(o, n);
      } else if (n == 2) {
        ended = true;
      } else {
        offsetBits = uint32_t(in.bits(uint32_t(n + 1)));
      }
    } else {
      const uint64_t d = in.bits(4);
      if (in.failed()) break;
      if (d == 1) {
        out[pos++] = 0;
      } else if (d >= 2) {
        ok = copy(d - 1, 1);
      } else if (in.bit() == 0) {
        width = 7 + in.bit();
        base = width == 8 ? 0 : uint32_t(in.bits(8));
      } else {
        do {
          if (length - pos < 256) return 0;
          for (int k = 0; k < 256; ++k) out[pos++] = uint8_t(in.bits(8));
        } while (!in.failed() && in.bit() != 0);
      }
    }
    if (!ok || in.failed()) return 0;
  }
  if (pos != length) return 0;
  if (stored != 0 && stored != checksum(destination, length)) return 0;
  return int32_t(length);
}

std::vector<uint8_t> pack(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out = header(data, size);
  const Matches matches = findMatches(data, size);
  // A quick parse picks the offset width, a thorough one makes the stream.
  Settings set;
  uint32_t bestBits = None;
  for (uint32_t ob = 4; ob <= 13; ++ob) {
    const uint32_t bits = parse(data, size, Settings{ob, 1, -1}, matches).bits + (ob == 8 ? 0 : 16);
    if (bits < bestBits) bestBits = bits, set.offsetBits = ob;
  }
  set.slots = 4;
  Parse best;
  for (int base : {bestBase(data, size), 0xC0}) {
    set.base = base;
    Parse p = parse(data, size, set, matches);
    if (p.bits < best.bits) best = std::move(p);
  }

  BitWriter w;
  w.put(0b001'0000'0'1, 9);  // literal width 8, whatever the decoder assumed
  if (set.offsetBits != 8) {
    w.put(0b000'0000000'01, 12);  // offset width in the next four bits
    w.put(set.offsetBits, 4);
  }
  size_t pos = 0;
  bool inRaw = false;
  uint8_t mode = 0;
  for (const Step& s : best.path) {
    const size_t end = s.end;
    const uint32_t length = uint32_t(end - pos);
    const bool continuesRaw = inRaw && s.token == Token::Raw;
    if (inRaw) w.put(continuesRaw ? 1 : 0, 1);  // another raw block follows, or not
    inRaw = s.token == Token::Raw;
    switch (s.token) {
      case Token::Literal:
        if (s.mode != mode) {
          mode = s.mode;
          w.put(0b001'0000'0, 8);
          w.put(mode == 0 ? 1 : 0, 1);
          if (mode == 1) w.put(uint32_t(best.base), 8);
        }
        if (mode == 0)
          w.put(1u << 8 | data[pos], 9);
        else
          w.put(1u << 7 | uint8_t(data[pos] - uint8_t(best.base)), 8);
        break;
      case Token::ZeroByte:
        w.put(0b001'0001, 7);
        break;
      case Token::NearByte:
        w.put(0b001, 3);
        w.put(s.offset + 1, 4);
        break;
      case Token::Short:
        w.put(0b000, 3);
        w.put(s.offset, 7);
        w.put(length - 2, 2);
        break;
      case Token::Repeat:
        w.put(0b01, 2);
        w.gamma(2);
        w.gamma(length);
        break;
      case Token::Match:
        w.put(0b01, 2);
        w.gamma((s.offset >> set.offsetBits) + 3);
        w.put(s.offset & ((1u << set.offsetBits) - 1), set.offsetBits);
        w.gamma(length - lengthBonus(s.offset));
        break;
      case Token::Raw:
        if (!continuesRaw) w.put(0b001'0000'1, 8);
        for (size_t k = pos; k < end; ++k) w.put(data[k], 8);
        break;
    }
    pos = end;
  }
  if (inRaw) w.put(0, 1);
  w.put(0b000'0000000'00, 12);  // end of stream
  return w.finish(std::move(out));
}

}  // namespace jcalg1
