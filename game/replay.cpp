/*
 * Serializes a Replay to bytes and back, and hashes the game records for the periodic checks.
 * Writer builds little-endian integers and varints. Reader reads them and, rather than failing on
 * each read, sets a flag that is tested after a group of reads. encode writes a header, the runs
 * as cursor deltas with button bits, the checks, and a closing FNV-1a sum. decode checks size,
 * magic, format, exact length and the sum before trusting any field, then rebuilds the runs.
 */
#include "game/replay.h"

#include <cstring>

namespace game::replay {

namespace {

// Button bits of a run: GetAsyncKeyState's bit 0 (pressed since the last
// query) and bit 15 (down now), the only two it ever sets.
constexpr uint32_t ButtonFresh = 1;
constexpr uint32_t ButtonDown = 2;
constexpr size_t MaxVersionText = 32;

class Writer {
 public:
  void u8(uint32_t v) { bytes_.push_back(char(uint8_t(v))); }
  void u16(uint32_t v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v);
    u16(v >> 16);
  }
  // 7 bits a byte, lowest first; the top bit says that more follow.
  void varint(uint64_t v) {
    for (; v >= 0x80; v >>= 7) u8(uint32_t(v) | 0x80);
    u8(uint32_t(v));
  }
  // Small steps either way take one byte.
  void signedVarint(int64_t v) { varint(v < 0 ? (uint64_t(-(v + 1)) << 1) | 1 : uint64_t(v) << 1); }
  void text(std::string_view t) { bytes_.append(t); }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// Every read is checked against the end; a read past it sets `short` and
// gives 0, so the caller tests once after a group of reads.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  uint32_t u8() {
    if (at_ >= bytes_.size()) {
      short_ = true;
      return 0;
    }
    return uint8_t(bytes_[at_++]);
  }
  uint32_t u16() { return u8() | u8() << 8; }
  uint32_t u32() { return u16() | u16() << 16; }
  // At most ten bytes, and no more than 64 bits.
  bool varint(uint64_t& v) {
    uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const uint32_t byte = u8();
      // The tenth byte lands at bit 63, so only its lowest bit fits; a larger byte, including one
      // asking for more, would overflow 64 bits and is refused.
      if (short_ || (shift == 63 && byte > 1)) return false;
      value |= uint64_t(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) {
        v = value;
        return true;
      }
    }
    return false;
  }
  bool signedVarint(int64_t& v) {
    uint64_t u = 0;
    if (!varint(u)) return false;
    // Inverts the writer's zigzag mapping: 1 gives -1, 2 gives 1, 3 gives -2.
    v = (u & 1) != 0 ? -int64_t(u >> 1) - 1 : int64_t(u >> 1);
    return true;
  }
  std::string_view take(size_t count) {
    // Compared against what is left rather than added to at_, so a huge count cannot wrap.
    if (count > bytes_.size() - at_) {
      short_ = true;
      return {};
    }
    at_ += count;
    return bytes_.substr(at_ - count, count);
  }
  bool isShort() const { return short_; }
  size_t left() const { return bytes_.size() - at_; }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
  bool short_ = false;
};

uint32_t buttonBits(int16_t leftButton) {
  const auto bits = uint16_t(leftButton);
  // GetAsyncKeyState's 0x8000 becomes ButtonDown and its bit 0 becomes ButtonFresh: FreshPress
  // (0x8001) gives 3, and leftButtonOf(3) gives it back.
  return ((bits & 0x8000) != 0 ? ButtonDown : 0) | ((bits & 1) != 0 ? ButtonFresh : 0);
}

int16_t leftButtonOf(uint32_t bits) {
  return int16_t(uint16_t(((bits & ButtonDown) != 0 ? 0x8000 : 0) | (bits & ButtonFresh)));
}

void encodeRuns(Writer& out, const std::vector<Run>& runs) {
  PassInput last;
  for (const Run& run : runs) {
    // Frames share a varint with the two button bits: 5 frames with a fresh press give 5 << 2 | 3
    // = 23, which takes one byte.
    out.varint(uint64_t(run.frames) << 2 | buttonBits(run.input.leftButton));
    out.signedVarint(int64_t(run.input.mouseX) - last.mouseX);
    out.signedVarint(int64_t(run.input.mouseY) - last.mouseY);
    last = run.input;
  }
}

bool withinReach(int64_t v) { return v >= -CursorReach && v <= CursorReach; }

// From one cursor within reach to the next: both steps bounded before they
// are added, so that no sum can overflow.
bool stepWithinReach(int64_t from, int64_t step) {
  constexpr int64_t Widest = 2 * int64_t(CursorReach);
  return step >= -Widest && step <= Widest && withinReach(from + step);
}

bool decodeRuns(std::string_view bytes, uint32_t frameCount, std::vector<Run>& runs) {
  Reader in(bytes);
  PassInput last;
  uint64_t covered = 0;
  while (in.left() > 0) {
    uint64_t head = 0;
    int64_t dx = 0, dy = 0;
    if (!in.varint(head) || !in.signedVarint(dx) || !in.signedVarint(dy)) return false;
    const uint64_t frames = head >> 2;
    // A zero-frame run is refused: the recorder never writes one, and playback, which advances
    // when inRun_ reaches the run's length, would never leave it.
    if (frames == 0 || !stepWithinReach(last.mouseX, dx) || !stepWithinReach(last.mouseY, dy))
      return false;
    const int64_t x = last.mouseX + dx, y = last.mouseY + dy;
    covered += frames;
    // Tested on each run, so the total never passes frameCount, which also keeps frames within
    // uint32_t for the cast below.
    if (covered > frameCount) return false;
    last = {int32_t(x), int32_t(y), leftButtonOf(uint32_t(head & 3))};
    runs.push_back({uint32_t(frames), last});
  }
  // The runs must cover exactly frameCount frames, since playback reads one run per frame.
  return covered == frameCount;
}

bool printable(std::string_view text) {
  for (char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

}  // namespace

uint32_t fnv1a(std::string_view bytes, uint32_t hash) {
  // 16777619 is FNV's 32-bit prime; each byte is mixed in before the multiply.
  for (char c : bytes) hash = (hash ^ uint8_t(c)) * 16777619u;
  return hash;
}

uint32_t recordsHash(const GameRecords& r) {
  Writer out;
  // Each field goes in as four little-endian bytes in a fixed order, so reordering or adding
  // fields changes every hash and sends earlier replays astray.
  auto put = [&out](int32_t v) { out.u32(uint32_t(v)); };
  put(r.gameState);
  put(r.fadeLevel);
  put(r.score);
  put(r.santasLeft);
  put(r.scrollSpeed);
  put(r.groundObstacle);
  for (const SceneSlot& slot : r.sceneTable) {
    put(slot.sprite);
    put(slot.x);
    put(slot.y);
  }
  for (const Santa& santa : r.santaLine) {
    uint32_t speed = 0;
    // Copied bit for bit into an integer, so the hash sees the exact stored value.
    std::memcpy(&speed, &santa.verticalSpeed, sizeof speed);
    put(santa.stepCountdown);
    put(santa.frame);
    put(santa.x);
    put(santa.y);
    out.u32(speed);
    put(santa.airborne);
  }
  return fnv1a(out.bytes());
}

std::string encode(const Replay& replay) {
  Writer runs;
  // The runs are built separately so that their byte length can be written ahead of them.
  encodeRuns(runs, replay.runs);
  Writer out;
  out.text({Magic, sizeof Magic});
  out.u16(FormatVersion);
  const std::string_view version = std::string_view(replay.gameVersion).substr(0, MaxVersionText);
  out.u8(uint32_t(version.size()));
  out.text(version);
  out.u32(replay.seed);
  out.u32(replay.frameCount);
  out.u32(uint32_t(replay.finalScore));
  out.u32(uint32_t(runs.bytes().size()));
  out.text(runs.bytes());
  for (uint32_t check : replay.checks) out.u32(check);
  out.u32(fnv1a(out.bytes()));
  return std::move(out.bytes());
}

bool decode(std::string_view bytes, Replay& replay, std::string& problem) {
  auto fail = [&problem](const char* why) {
    problem = why;
    return false;
  };
  Reader in(bytes);
  if (bytes.size() > MaxBytes) return fail("is far too large to be a Yuletrain replay");
  if (in.take(sizeof Magic) != std::string_view(Magic, sizeof Magic))
    return fail("is not a Yuletrain replay");
  const uint32_t format = in.u16();
  if (in.isShort()) return fail("is truncated");
  if (format > FormatVersion) {
    problem = "was made by a newer Yuletrain (replay format " + std::to_string(format) +
              "; this one reads format " + std::to_string(FormatVersion) + ")";
    return false;
  }
  if (format == 0) return fail("is damaged");
  Replay read;
  read.gameVersion = in.take(in.u8());
  read.seed = in.u32();
  read.frameCount = in.u32();
  read.finalScore = int32_t(in.u32());
  const std::string_view runs = in.take(in.u32());
  if (in.isShort()) return fail("is truncated");
  const size_t checkCount = read.frameCount / CheckEvery;
  // The rest must be exactly one u32 per CheckEvery frames plus the sum: fewer bytes means
  // truncation, more means bytes past the end.
  if (in.left() < checkCount * 4 + 4) return fail("is truncated");
  if (in.left() > checkCount * 4 + 4) return fail("is damaged (bytes past its end)");
  for (size_t i = 0; i < checkCount; ++i) read.checks.push_back(in.u32());
  const uint32_t sum = in.u32();
  if (fnv1a(bytes.substr(0, bytes.size() - 4)) != sum) return fail("is damaged");
  // Only now, with the length and the sum confirmed, are the field values checked and the runs
  // decoded.
  if (!printable(read.gameVersion) || read.gameVersion.size() > MaxVersionText ||
      read.frameCount == 0 || read.frameCount > MaxFrames || read.finalScore < 0 ||
      !decodeRuns(runs, read.frameCount, read.runs))
    return fail("is damaged");
  // The result is assigned only here, so a failure leaves the caller's Replay as it was.
  replay = std::move(read);
  return true;
}

}  // namespace game::replay
