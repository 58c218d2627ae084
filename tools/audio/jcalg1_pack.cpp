// The packer finds its stream by dynamic programming over positions: every
// way of reaching a position is priced with the exact bits its tokens cost,
// and the cheapest way to the end wins. What a token costs can depend on the
// tokens before it (a repeat match reuses the last offset; literals cost 9
// bits, or 8 inside a window of 128 values chosen by a control code), so each
// position keeps its cheapest few ways that leave different last offsets and
// literal windows behind. The offset width is set once at the start of the
// stream: a narrow parse with every width ranks them, and the best two are
// parsed in full.
#include "tools/audio/jcalg1_pack.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "platform/core/jcalg1.h"

namespace jcalg1 {
namespace {

constexpr uint32_t None = std::numeric_limits<uint32_t>::max();

uint32_t gammaBits(uint32_t n) { return 2 * uint32_t(std::bit_width(n) - 1); }

// Literals are written in eight bits, or in seven above a base: a mode is
// Wide, or 1 + the base.
using Mode = uint16_t;
constexpr Mode Wide = 0;
constexpr uint32_t WideLiteralBits = 9;
constexpr uint32_t NarrowLiteralBits = 8;
constexpr uint32_t ToWideBits = 9;     // control code and width bit
constexpr uint32_t ToNarrowBits = 17;  // and the base

bool fits(Mode mode, uint8_t byte) {
  return mode == Wide || uint8_t(byte - uint8_t(mode - 1)) < 128;
}
uint32_t literalBits(Mode mode) { return mode == Wide ? WideLiteralBits : NarrowLiteralBits; }
uint32_t switchBits(Mode to) { return to == Wide ? ToWideBits : ToNarrowBits; }

constexpr uint32_t ZeroByteBits = 7;
constexpr uint32_t NearByteBits = 7;
constexpr uint32_t ShortMatchBits = 12;
constexpr uint32_t EndBits = 12;
constexpr uint32_t RawBlock = 256;
constexpr uint32_t RawBlockBits = 8 + 8 * RawBlock + 1;  // control, bytes, "no more" bit
constexpr uint32_t OffsetWidthBits = 16;                 // control code and four bits

uint32_t repeatBits(uint32_t length) { return 4 + gammaBits(length); }

enum class Token : uint8_t { Literal, ZeroByte, NearByte, Short, Repeat, Match, Raw };

// One way of reaching a position: the token that ends there, where it
// starts, and what it leaves for the next token.
struct Arrival {
  uint32_t cost = None;
  uint32_t from = 0;
  uint32_t offset = 0;  // of the token
  uint32_t last = 1;    // the last offset after it
  uint16_t fromSlot = 0;
  Mode mode = Wide;
  Token token = Token::Literal;
};

struct Candidate {
  uint32_t offset;
  uint32_t length;
};

// Matches are cut at this length; a longer run takes a second match, which
// costs a few bits and keeps the search linear.
constexpr uint32_t MaxLength = 1024;
// Past this length every sensible parse takes a match whole, so only its
// full length is tried, and nothing is started inside it.
constexpr uint32_t NiceLength = 96;
constexpr int ChainLimit = 2048;

uint32_t matchLength(const uint8_t* data, size_t size, size_t at, size_t offset,
                     uint32_t limit = MaxLength) {
  const size_t most = std::min(size - at, size_t(limit));
  size_t n = 0;
  while (n < most && data[at + n] == data[at + n - offset]) ++n;
  return uint32_t(n);
}

struct Matches {
  // Per position, nearest first: every offset that matches longer than all
  // nearer ones, and a few more that match as far but leave another last
  // offset behind, which a later repeat match may want.
  std::vector<std::vector<Candidate>> far;
  // Per position, offsets up to 127 for short matches (2 to 5 bytes).
  std::vector<std::vector<Candidate>> near;
};

struct Settings {
  uint32_t offsetBits;
  int slots;          // ways kept per position
  int extra;          // offsets per position beyond the longest-match ones
  int nearPerLength;  // offsets per length for short matches
};

constexpr Settings Quick = {8, 4, 8, 3};
constexpr Settings Thorough = {8, 32, 8, 3};
constexpr uint32_t MinOffsetBits = 1;
constexpr uint32_t MaxOffsetBits = 15;
constexpr size_t WidthsParsed = 2;
// A way dearer than the cheapest by more than this can never catch up: a
// kept last offset saves at most one far match's offset over a repeat, and a
// literal window one control code.
constexpr uint32_t Slack = 48;
constexpr int LiteralBases = 2;  // seven-bit windows on offer besides eight bits

Matches findMatches(const uint8_t* data, size_t size, const Settings& set) {
  Matches m;
  m.far.resize(size);
  m.near.resize(size);
  if (size < 2) return m;
  std::vector<int32_t> head(65536, -1);
  std::vector<int32_t> chain(size, -1);
  for (size_t i = 0; i + 1 < size; ++i) {
    std::array<int, 6> kept{};
    for (uint32_t o = 1; o <= 127 && o <= i && kept[2] < set.nearPerLength; ++o) {
      if (data[i] != data[i - o] || data[i + 1] != data[i + 1 - o]) continue;
      const uint32_t length = matchLength(data, size, i, o, 5);
      if (kept[length] >= set.nearPerLength) continue;
      m.near[i].push_back({o, length});
      for (uint32_t k = 2; k <= length; ++k) ++kept[k];
    }
    const uint32_t key = uint32_t(data[i]) | uint32_t(data[i + 1]) << 8;
    uint32_t best = 1;
    int extras = 0;
    int walked = 0;
    for (int32_t j = head[key]; j >= 0 && walked < ChainLimit; j = chain[size_t(j)], ++walked) {
      const uint32_t offset = uint32_t(i - size_t(j));
      // With the extras taken, only a longer match is of use.
      if (extras >= set.extra && (i + best >= size || data[i + best] != data[i + best - offset]))
        continue;
      const uint32_t length = matchLength(data, size, i, offset);
      if (length > best) {
        m.far[i].push_back({offset, length});
        best = length;
        if (length >= NiceLength) break;  // long enough: take the nearest
      } else if (length >= 3 && extras < set.extra) {
        m.far[i].push_back({offset, length});
        ++extras;
      }
    }
    chain[i] = head[key];
    head[key] = int32_t(i);
  }
  return m;
}

struct Parse {
  std::vector<Arrival> path;
  std::vector<uint32_t> ends;  // where each token of the path ends
  uint32_t bits = None;
  uint32_t offsetBits = 8;
  Mode start = Wide;  // the literal mode set at the start
};

class Parser {
 public:
  Parser(const uint8_t* data, size_t size, const Settings& set, const std::vector<Mode>& modes,
         const Matches& matches)
      : data_(data),
        size_(size),
        set_(set),
        modes_(modes),
        matches_(matches),
        slots_(size_t(set.slots)),
        at_((size + 1) * slots_),
        best_(size + 1, None),
        dearest_(size + 1, None) {}

  Parse run() {
    // Any literal mode may be set at the start: the stream opens with one
    // control code that sets the literal width whatever the decoder assumed.
    for (Mode mode : modes_)
      relax(0, switchBits(mode), Arrival{0, 0, 0, 1, 0, mode, Token::Literal});
    size_t skipTo = 0;
    for (size_t i = 0; i < size_; ++i) {
      if (i < skipTo || best_[i] == None) continue;
      const auto& far = matches_.far[i];
      if (!far.empty() && far.back().length >= NiceLength) skipTo = i + far.back().length;
      for (size_t s = 0; s < slots_; ++s)
        if (way(i, s).cost <= best_[i] + Slack) fromState(i, uint16_t(s));
      for (Mode mode : modes_) {
        const int s = cheapest(i, mode);
        if (s >= 0) fromMode(i, uint16_t(s));
      }
    }
    Parse p;
    p.offsetBits = set_.offsetBits;
    size_t slot = 0;
    for (size_t s = 0; s < slots_; ++s)
      if (way(size_, s).cost < way(size_, slot).cost) slot = s;
    p.bits = way(size_, slot).cost + EndBits + (set_.offsetBits == 8 ? 0 : OffsetWidthBits);
    for (size_t pos = size_; pos > 0;) {
      const Arrival& a = way(pos, slot);
      p.path.push_back(a);
      p.ends.push_back(uint32_t(pos));
      pos = a.from;
      slot = a.fromSlot;
    }
    p.start = way(0, slot).mode;
    std::reverse(p.path.begin(), p.path.end());
    std::reverse(p.ends.begin(), p.ends.end());
    return p;
  }

 private:
  Arrival& way(size_t pos, size_t slot) { return at_[pos * slots_ + slot]; }

  int cheapest(size_t pos, Mode mode) {
    int found = -1;
    for (size_t s = 0; s < slots_; ++s) {
      const Arrival& a = way(pos, s);
      if (a.cost != None && a.mode == mode && (found < 0 || a.cost < way(pos, size_t(found)).cost))
        found = int(s);
    }
    return found;
  }

  // Keeps the arrival if it beats the one with the same state, or else the
  // dearest one, at `to`.
  void relax(size_t to, uint32_t cost, const Arrival& a) {
    if (cost >= dearest_[to] || (best_[to] != None && cost > best_[to] + Slack)) return;
    Arrival* same = nullptr;
    Arrival* worst = &way(to, 0);
    for (size_t s = 0; s < slots_; ++s) {
      Arrival& w = way(to, s);
      if (w.cost != None && w.last == a.last && w.mode == a.mode) {
        same = &w;
        break;
      }
      if (worst->cost != None && (w.cost == None || w.cost > worst->cost)) worst = &w;
    }
    Arrival* target = same != nullptr ? same : worst;
    if (cost >= target->cost) return;
    *target = a;
    target->cost = cost;
    best_[to] = std::min(best_[to], cost);
    uint32_t dearest = 0;
    for (size_t s = 0; s < slots_ && dearest != None; ++s)
      dearest = std::max(dearest, way(to, s).cost);
    dearest_[to] = dearest;
  }

  // Tokens whose cost or outcome depends on the way in: literals, repeat
  // matches, and the tokens that keep the last offset.
  void fromState(size_t i, uint16_t slot) {
    const Arrival here = way(i, slot);
    const uint8_t byte = data_[i];
    auto go = [&](size_t to, uint32_t bits, Token token, uint32_t offset, uint32_t last,
                  Mode mode) {
      relax(to, here.cost + bits, Arrival{0, uint32_t(i), offset, last, slot, mode, token});
    };
    for (Mode mode : modes_) {
      if (!fits(mode, byte)) continue;
      const uint32_t bits = literalBits(mode) + (mode == here.mode ? 0 : switchBits(mode));
      go(i + 1, bits, Token::Literal, 0, here.last, mode);
    }
    if (byte == 0) go(i + 1, ZeroByteBits, Token::ZeroByte, 0, here.last, here.mode);
    for (uint32_t d = 1; d <= 14 && d <= i; ++d)
      if (data_[i - d] == byte) {
        go(i + 1, NearByteBits, Token::NearByte, d, here.last, here.mode);
        break;
      }
    if (size_ - i >= RawBlock) go(i + RawBlock, RawBlockBits, Token::Raw, 0, here.last, here.mode);
    if (here.last <= i) {
      const uint32_t longest = matchLength(data_, size_, i, here.last);
      eachLength(2, longest, [&](uint32_t k) {
        go(i + k, repeatBits(k), Token::Repeat, here.last, here.last, here.mode);
      });
    }
  }

  // Tokens that set the last offset: their cost is the same from every way
  // in, so only the cheapest way in of each literal mode starts them.
  void fromMode(size_t i, uint16_t slot) {
    const Arrival here = way(i, slot);
    auto go = [&](size_t to, uint32_t bits, Token token, uint32_t offset) {
      relax(to, here.cost + bits, Arrival{0, uint32_t(i), offset, offset, slot, here.mode, token});
    };
    for (const Candidate& c : matches_.near[i])
      for (uint32_t k = 2; k <= c.length; ++k) go(i + k, ShortMatchBits, Token::Short, c.offset);
    const uint32_t ob = set_.offsetBits;
    for (const Candidate& c : matches_.far[i]) {
      const uint32_t bonus = lengthBonus(c.offset);
      const uint32_t head = 2 + gammaBits((c.offset >> ob) + 3) + ob;
      eachLength(bonus + 2, c.length, [&](uint32_t k) {
        go(i + k, head + gammaBits(k - bonus), Token::Match, c.offset);
      });
    }
  }

  template <typename Visit>
  static void eachLength(uint32_t shortest, uint32_t longest, Visit&& visit) {
    const uint32_t upTo = std::min(longest, NiceLength);
    for (uint32_t k = shortest; k <= upTo; ++k) visit(k);
    if (longest > upTo && longest >= shortest) visit(longest);
  }

  const uint8_t* data_;
  size_t size_;
  Settings set_;
  std::vector<Mode> modes_;
  const Matches& matches_;
  size_t slots_;
  std::vector<Arrival> at_;
  std::vector<uint32_t> best_;     // the cheapest way to each position
  std::vector<uint32_t> dearest_;  // the dearest way kept, once every slot is taken
};

// The bases whose 128-value windows hold the most bytes: deltas of smooth
// samples gather around zero, text around the letters.
std::vector<Mode> literalModes(const uint8_t* data, size_t size, int bases) {
  std::array<size_t, 256> count{};
  for (size_t i = 0; i < size; ++i) ++count[data[i]];
  std::array<std::pair<size_t, int>, 256> held{};
  for (int b = 0; b < 256; ++b) {
    size_t n = 0;
    for (int k = 0; k < 128; ++k) n += count[size_t((b + k) & 255)];
    held[size_t(b)] = {n, b};
  }
  std::sort(held.begin(), held.end(),
            [](const auto& x, const auto& y) { return x.first > y.first; });
  std::vector<Mode> modes = {Wide};
  for (int k = 0; k < bases; ++k) modes.push_back(Mode(1 + held[size_t(k)].second));
  return modes;
}

void store32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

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
  void setMode(Mode mode) {
    put(0b001'0000'0, 8);
    put(mode == Wide ? 1 : 0, 1);
    if (mode != Wide) put(uint32_t(mode - 1), 8);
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

std::vector<uint8_t> write(const uint8_t* data, size_t size, const Parse& parse) {
  std::vector<uint8_t> out = {'J', 'C'};
  store32(out, uint32_t(size));
  store32(out, checksum(data, size));
  BitWriter w;
  Mode mode = parse.start;
  w.setMode(mode);
  const uint32_t ob = parse.offsetBits;
  if (ob != 8) {
    w.put(0b000'0000000'01, 12);  // offset width in the next four bits
    w.put(ob, 4);
  }
  bool inRaw = false;
  for (size_t k = 0; k < parse.path.size(); ++k) {
    const Arrival& a = parse.path[k];
    const uint32_t length = parse.ends[k] - a.from;
    const bool continuesRaw = inRaw && a.token == Token::Raw;
    if (inRaw) w.put(continuesRaw ? 1 : 0, 1);  // another raw block follows, or not
    inRaw = a.token == Token::Raw;
    switch (a.token) {
      case Token::Literal:
        if (a.mode != mode) w.setMode(mode = a.mode);
        if (mode == Wide)
          w.put(1u << 8 | data[a.from], 9);
        else
          w.put(1u << 7 | uint8_t(data[a.from] - uint8_t(mode - 1)), 8);
        break;
      case Token::ZeroByte:
        w.put(0b001'0001, 7);
        break;
      case Token::NearByte:
        w.put(0b001, 3);
        w.put(a.offset + 1, 4);
        break;
      case Token::Short:
        w.put(0b000, 3);
        w.put(a.offset, 7);
        w.put(length - 2, 2);
        break;
      case Token::Repeat:
        w.put(0b01, 2);
        w.gamma(2);
        w.gamma(length);
        break;
      case Token::Match:
        w.put(0b01, 2);
        w.gamma((a.offset >> ob) + 3);
        w.put(a.offset & ((1u << ob) - 1), ob);
        w.gamma(length - lengthBonus(a.offset));
        break;
      case Token::Raw:
        if (!continuesRaw) w.put(0b001'0000'1, 8);
        for (uint32_t i = a.from; i < a.from + length; ++i) w.put(data[i], 8);
        break;
    }
  }
  if (inRaw) w.put(0, 1);
  w.put(0b000'0000000'00, 12);  // end of stream
  return w.finish(std::move(out));
}

}  // namespace

std::vector<uint8_t> pack(const uint8_t* data, size_t size) {
  const std::vector<Mode> modes = literalModes(data, size, LiteralBases);
  const Matches many = findMatches(data, size, Thorough);
  // A narrow parse ranks the offset widths, a wide one parses with the best.
  std::vector<std::pair<uint32_t, uint32_t>> ranked;
  for (uint32_t ob = MinOffsetBits; ob <= MaxOffsetBits; ++ob) {
    Settings set = Quick;
    set.offsetBits = ob;
    ranked.emplace_back(Parser(data, size, set, modes, many).run().bits, ob);
  }
  std::sort(ranked.begin(), ranked.end());
  Parse best;
  for (size_t k = 0; k < std::min<size_t>(WidthsParsed, ranked.size()); ++k) {
    Settings set = Thorough;
    set.offsetBits = ranked[k].second;
    Parse p = Parser(data, size, set, modes, many).run();
    if (p.bits < best.bits) best = std::move(p);
  }
  return write(data, size, best);
}

}  // namespace jcalg1
