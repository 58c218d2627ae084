/*
 * Unpacks a "JC" blob: a ten-byte header (signature, unpacked length, stored checksum), then a
 * stream of bit-coded commands that each emit literal bytes or copy earlier output. BitReader
 * hands out bits and records running dry instead of stopping, so unpack checks failed() after each
 * command and answers 0 for any damage. Every back-reference goes through copy, which bounds it by
 * the bytes already written and the declared length.
 */
#include "platform/core/jcalg1.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace jcalg1 {
namespace {

uint32_t load32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads whole little-endian words, most significant bit first; a word that
// is not all there counts as the end of the stream.
class BitReader {
 public:
  // Only whole words count: a size of 10 gives 2 words, and the last two bytes are never read.
  BitReader(const uint8_t* data, size_t size) : data_(data), words_(size / 4) {}

  // Past the last word it answers 0 and stays failed; since 0 is also a real bit, callers must
  // check failed().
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

  // The first bit read lands highest: bits 1, 0, 1 with n = 3 give 5.
  uint64_t bits(uint32_t n) {
    uint64_t v = 0;
    for (uint32_t i = 0; i < n; ++i) v = (v << 1) | bit();
    return v;
  }

  // At least 2; anything past 32 bits can only come from a damaged stream.
  uint64_t gamma() {
    // Each round appends a data bit, then reads a bit that says whether to go on: "0, stop" gives
    // 2, "1, stop" gives 3, and "1, go on, 1, stop" gives 7.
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

}  // namespace

uint32_t checksum(const uint8_t* data, size_t size) {
  uint32_t sum = 0;
  if (data == nullptr || size < 4) return 0;
  auto add = [&sum](uint32_t w) { sum = (sum + w) ^ (std::rotl(w, 1) + 1u); };
  size_t i = 0;
  for (; i + 4 <= size; i += 4) add(load32(data + i));
  // One to three trailing bytes are taken by re-reading the last four bytes, which overlap the
  // word before: size 6 adds the words at 0 and at 2.
  if (i < size) add(load32(data + size - 4));
  return sum;
}

int32_t unpack(const uint8_t* blob, size_t blobSize, uint8_t* destination, size_t destinationSize) {
  if (blob == nullptr || destination == nullptr || blobSize < HeaderSize) return 0;
  if (blob[0] != 'J' || blob[1] != 'C') return 0;
  const uint32_t length = load32(blob + 2);
  const uint32_t stored = load32(blob + 6);
  // The length must also fit the int32_t that is returned.
  if (length > destinationSize || length > uint32_t(std::numeric_limits<int32_t>::max())) return 0;

  BitReader in(blob + HeaderSize, blobSize - HeaderSize);
  uint8_t* out = destination;
  size_t pos = 0;
  uint64_t lastOffset = 1;
  uint32_t offsetBits = 8;
  uint32_t width = 8;
  uint32_t base = 0;
  bool ended = false;

  // Byte by byte, so an offset shorter than the count repeats a pattern: offset 1, count 4 repeats
  // the last byte four times.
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
        // A non-zero high part cannot be shifted by 32 or more bits; such a stream counts as
        // damaged.
        if (h - 3 != 0 && offsetBits >= 32) return 0;
        const uint64_t offset = ((h - 3) << offsetBits) + in.bits(offsetBits);
        const uint64_t count = in.gamma() +
                               lengthBonus(uint32_t(std::min<uint64_t>(offset, 0xFFFFFFFFu)));
        lastOffset = offset;
        ok = in.failed() || copy(offset, count);
      }
    } else if (in.bit() == 0) {
      // Offset 0 is a control code: a length of 2 ends the stream, any other length sets how many
      // low bits later offsets take.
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
      // Code 1 writes a zero and codes of 2 or more copy one byte from d - 1 back; 0 leads to a
      // width change or raw 256-byte blocks.
      if (d == 1) {
        out[pos++] = 0;
      } else if (d >= 2) {
        ok = copy(d - 1, 1);
      } else if (in.bit() == 0) {
        width = 7 + in.bit();
        // At width 7, an 8-bit base is read, and it is added to every later literal.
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
  // An end marker before the declared length means damage.
  if (pos != length) return 0;
  // A stored checksum of 0 is not checked.
  if (stored != 0 && stored != checksum(destination, length)) return 0;
  return int32_t(length);
}

}  // namespace jcalg1
