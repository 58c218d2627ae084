// The packed soundtrack format: checksum, hand-written streams for every
// token, round trips through our packer, and damaged blobs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "media/assets.h"
#include "platform/core/jcalg1.h"
#include "platform/platform.h"
#include "tools/audio/jcalg1_pack.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes a stream bit by bit, as a packer of our own would not: to say
// exactly which tokens a decoder meets.
struct Stream {
  std::vector<bool> bits;
  Stream& put(uint64_t value, int n) {
    for (int i = n - 1; i >= 0; --i) bits.push_back(((value >> i) & 1) != 0);
    return *this;
  }
  Stream& gamma(uint32_t n) {
    int top = 31;
    while (((n >> top) & 1) == 0) --top;
    for (int i = top - 1; i >= 0; --i) put((n >> i) & 1, 1).put(i > 0 ? 1 : 0, 1);
    return *this;
  }
  Stream& literal(uint8_t b) { return put(1, 1).put(b, 8); }
  Stream& end() { return put(0, 3).put(0, 7).put(0, 2); }
  // The header, then the bits in little-endian words padded with zeros.
  Bytes blob(uint32_t length, uint32_t sum = 0) const {
    Bytes out = {'J', 'C'};
    for (uint32_t v : {length, sum})
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    for (size_t w = 0; w < bits.size(); w += 32) {
      uint32_t word = 0;
      for (size_t i = 0; i < 32; ++i)
        word = word << 1 | ((w + i < bits.size() && bits[w + i]) ? 1u : 0u);
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(word >> (8 * i)));
    }
    return out;
  }
};

Bytes unpacked(const Bytes& blob, size_t room) {
  Bytes out(room + 16, 0xEE);
  const int32_t n = platform::unpackBlob(blob.data(), blob.size(), out.data(), room);
  for (size_t i = room; i < out.size(); ++i)
    EXPECT_EQ(out[i], 0xEE) << "wrote past the destination at " << i;
  if (n <= 0) return {};
  out.resize(size_t(n));
  return out;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Stream rawBlock() {
  Stream s;
  s.put(0b001'0000'1, 8);
  for (int i = 0; i < 256; ++i) s.put(uint8_t(i), 8);
  return s.put(0, 1);
}

TEST(Checksum, SumsWordsAndOverlapsTheLastOne) {
  const Bytes one = {1, 0, 0, 0};
  EXPECT_EQ(jcalg1::checksum(one.data(), one.size()), 2u);  // (0 + 1) ^ (2 + 1)
  const Bytes top = {0, 0, 0, 0x80};
  EXPECT_EQ(jcalg1::checksum(top.data(), top.size()),
            0x80000002u);              // rotation carries bit 31 round
  const Bytes five = {1, 0, 0, 0, 2};  // words 1, then 0x02000000 from bytes 1..4
  EXPECT_EQ(jcalg1::checksum(five.data(), five.size()), 0x06000003u);
  const Bytes three = {9, 9, 9};
  EXPECT_EQ(jcalg1::checksum(three.data(), three.size()), 0u);
  const Bytes eight = {1, 0, 0, 0, 1, 0, 0, 0};  // 2, then (2 + 1) ^ 3
  EXPECT_EQ(jcalg1::checksum(eight.data(), eight.size()), 0u);
}

TEST(Unpack, ReadsEveryKindOfToken) {
  Stream s;
  s.put(0b001'0000'0'1, 9);               // literal width 8
  s.literal('a').literal('b');            // "ab"
  s.put(0b001, 3).put(1, 4);              // a zero byte
  s.put(0b001, 3).put(3, 4);              // one byte from 2 back: 'b'
  s.put(0b000, 3).put(4, 7).put(1, 2);    // 3 bytes from 4 back: "ab\0"; last offset 4
  s.put(0b01, 2).gamma(2).gamma(2);       // 2 bytes at the last offset: "b\0"
  s.put(0b001'0000'0'0, 9).put(0x60, 8);  // literal width 7 above 0x60
  s.put(1, 1).put(0x03, 7);               // 'c'
  s.put(0b001'0000'1, 8);                 // raw blocks
  for (int i = 0; i < 256; ++i) s.put(uint8_t(i), 8);
  s.put(0, 1);                                    // no further block
  s.put(0b000, 3).put(0, 7).put(1, 2).put(3, 4);  // offsets of 3 bits from now on
  // offset = (h - 3) << 3 | bits(3) = 1 << 3 | 1 = 9, then 2 bytes more than
  // coded for an offset up to 127: 2 + 4
  s.put(0b01, 2).gamma(4).put(1, 3).gamma(2);
  s.end();

  Bytes want = text("ab");
  want.push_back(0);
  want.push_back('b');
  for (int k = 0; k < 3; ++k) want.push_back(want[want.size() - 4]);
  for (int k = 0; k < 2; ++k) want.push_back(want[want.size() - 4]);
  want.push_back('c');
  for (int i = 0; i < 256; ++i) want.push_back(uint8_t(i));
  for (int k = 0; k < 6; ++k) want.push_back(want[want.size() - 9]);

  const Bytes blob = s.blob(uint32_t(want.size()), jcalg1::checksum(want.data(), want.size()));
  EXPECT_EQ(unpacked(blob, want.size()), want);
  // A decoder reads from a whole stream without needing the end token.
  EXPECT_EQ(unpacked(blob, 4000), want);
}

TEST(Unpack, FarOffsetsCarryLongerLengths) {
  // 700 literals, then a match 640 back (past 0x27F: one byte more than coded).
  Stream s;
  s.put(0b001'0000'0'1, 9);
  Bytes want;
  for (int i = 0; i < 700; ++i) {
    want.push_back(uint8_t(i * 7 + i / 13));
    s.literal(want.back());
  }
  s.put(0b01, 2).gamma((640 >> 8) + 3).put(640 & 0xFF, 8).gamma(2);
  for (int k = 0; k < 3; ++k) want.push_back(want[want.size() - 640]);
  s.end();
  EXPECT_EQ(unpacked(s.blob(uint32_t(want.size())), want.size()), want);
}

Bytes randomBytes(size_t n, uint32_t seed, int range) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (auto& x : b) x = uint8_t(gen() % uint32_t(range));
  return b;
}

Bytes theModule() {
  Bytes module(20000);
  const int32_t n = platform::unpackBlob(embedded::packedSoundtrack, embedded::packedSoundtrackSize,
                                         module.data(), module.size());
  module.resize(size_t(n > 0 ? n : 0));
  return module;
}

TEST(Pack, RoundTripsVariedData) {
  Bytes repetitive;
  for (int i = 0; i < 2000; ++i) repetitive.push_back(uint8_t("merry christmas "[i % 16]));
  Bytes zeros(1000, 0);
  Bytes waves;  // smooth, like delta-coded samples
  for (int i = 0; i < 1000; ++i) waves.push_back(uint8_t(int(40 * std::sin(i * 0.05)) & 0xFF));
  const struct {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"one byte", {42}},
      {"three bytes", {1, 2, 3}},
      {"five bytes", {1, 2, 3, 4, 5}},
      {"repetitive", repetitive},
      {"zeros", zeros},
      {"smooth wave", waves},
      {"random", randomBytes(1501, 7, 256)},
      {"random small alphabet", randomBytes(1500, 9, 5)},
      {"the soundtrack module", theModule()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes blob = jcalg1::pack(c.data.data(), c.data.size());
    ASSERT_GE(blob.size(), jcalg1::HeaderSize);
    EXPECT_EQ((blob.size() - jcalg1::HeaderSize) % 4, 0u);
    Bytes out(c.data.size() + 8, 0xEE);
    EXPECT_EQ(jcalg1::unpack(blob.data(), blob.size(), out.data(), c.data.size()),
              int32_t(c.data.size()));
    out.resize(c.data.size());
    EXPECT_EQ(out, c.data);
  }
  EXPECT_GT(theModule().size(), 1000u);
}

TEST(Pack, ShrinksWhatRepeats) {
  Bytes repetitive;
  for (int i = 0; i < 5000; ++i) repetitive.push_back(uint8_t("merry christmas "[i % 16]));
  EXPECT_LT(jcalg1::pack(repetitive.data(), repetitive.size()).size(), 60u);
  // Noise cannot shrink, but raw blocks keep it to about a byte a byte.
  const Bytes noise = randomBytes(1024, 3, 256);
  EXPECT_LT(jcalg1::pack(noise.data(), noise.size()).size(), 1024u + 24u);
}

// The size of `command` (a packer reading standard input) on the bytes; 0
// when it cannot run.
size_t packedBy(const char* command, const Bytes& bytes) {
  char path[] = "/tmp/yule_module_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  FILE* f = fdopen(fd, "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  const std::string line = std::string(command) + " < " + path + " 2>/dev/null | wc -c";
  size_t size = 0;
  if (FILE* p = popen(line.c_str(), "r")) {
    if (std::fscanf(p, "%zu", &size) != 1) size = 0;
    if (pclose(p) != 0) size = 0;
  }
  std::remove(path);
  return size;
}

TEST(Pack, TheSoundtrackComesOutSmallerThanXzAndGzip) {
  const Bytes module = theModule();
  ASSERT_GT(module.size(), 1000u);
  const Bytes blob = jcalg1::pack(module.data(), module.size());
  EXPECT_EQ(blob.size(), embedded::packedSoundtrackSize);  // what the build embedded
  const size_t xz = packedBy("xz -9 -c", module), gzip = packedBy("gzip -9 -c", module);
  ASSERT_GT(xz, 0u) << "xz did not run: tools/setup.sh installs it";
  ASSERT_GT(gzip, 0u) << "gzip did not run";
  EXPECT_LT(blob.size(), xz);
  EXPECT_LT(blob.size(), gzip);
}

TEST(Unpack, RefusesDamagedBlobs) {
  const Bytes data = text("We wish you a merry Christmas, we wish you a merry Christmas!");
  const Bytes good = jcalg1::pack(data.data(), data.size());
  ASSERT_EQ(unpacked(good, data.size()), data);

  auto with = [&](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  const uint32_t n = uint32_t(data.size());
  // Half the stream's words: the text's last letters are in the other half.
  const size_t half = jcalg1::HeaderSize + (good.size() - jcalg1::HeaderSize) / 8 * 4;
  const struct {
    const char* name;
    Bytes blob;
    size_t room;
  } cases[] = {
      {"missing signature", with([](Bytes& b) { b[1] = 'D'; }), n},
      {"header only", Bytes(good.begin(), good.begin() + 10), n},
      {"shorter than a header", Bytes(good.begin(), good.begin() + 6), n},
      {"length larger than the destination", good, n - 1},
      {"stream cut short", Bytes(good.begin(), good.begin() + ptrdiff_t(half)), n},
      {"stream cut inside a word", Bytes(good.begin(), good.begin() + ptrdiff_t(half) + 1), n},
      {"checksum does not match", with([](Bytes& b) { b[6] ^= 1; }), n},
      {"a byte of the stream changed", with([](Bytes& b) { b[14] ^= 0x10; }), n},
      {"match at the very start", Stream().put(0b01, 2).gamma(3).put(5, 8).gamma(2).blob(8), 8},
      {"offset 0",
       Stream().literal('x').literal('y').put(0b01, 2).gamma(3).put(0, 8).gamma(2).blob(8), 8},
      {"offset before the start", Stream().literal('x').put(0b000, 3).put(2, 7).put(0, 2).blob(3),
       3},
      {"repeat before the start", Stream().put(0b01, 2).gamma(2).gamma(2).blob(2), 2},
      {"one byte before the start", Stream().put(0b001, 3).put(2, 4).blob(1), 1},
      {"copy past the end", Stream().literal('x').put(0b000, 3).put(1, 7).put(3, 2).blob(4), 64},
      {"raw block past the end", rawBlock().blob(100), 100},
      {"end before the length", Stream().literal('x').end().blob(2), 2},
      {"endless gamma", Stream().put(0b01, 2).put(~0ull, 64).put(~0ull, 64).blob(4), 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(unpacked(c.blob, c.room).empty());
  }
  // A stored checksum of 0 means there is none to compare.
  EXPECT_EQ(unpacked(with([](Bytes& b) { std::memset(&b[6], 0, 4); }), n), data);
  uint8_t out[8];
  EXPECT_EQ(platform::unpackBlob(nullptr, 20, out, 8), 0);
  EXPECT_EQ(platform::unpackBlob(good.data(), good.size(), nullptr, 100), 0);
}

}  // namespace
