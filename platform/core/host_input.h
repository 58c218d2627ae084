// The host's bookkeeping for input and pacing, kept free of SDL so that it
// can be checked against made-up snapshots and a made-up clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform::host {

// The game's picture, as the window shows it at scale 1.
inline constexpr int32_t PictureWidth = 640;
inline constexpr int32_t PictureHeight = 400;

// One keyboard snapshot: non-zero for every key held, by DirectInput number.
using KeySnapshot = std::array<uint8_t, 256>;

// The keyboard as the game asks it. A key goes down and up as the host was
// told (events, in their order) and as snapshots show it; each press and
// each release is handed to the game once, one a call, so that a tap that
// began and ended between two snapshots is seen too. Events and snapshots
// that tell of the same press count it once: every change is counted only
// against what was counted before.
class Keyboard {
 public:
  // More presses (or releases) of one key than this still waiting for the
  // game are a flood, not a player: the rest are dropped.
  static constexpr uint8_t MostWaiting = 8;

  // The host was told the key went down (or up). Call for each event in
  // the order they came, before the snapshot taken after them.
  void told(int32_t key, bool down);
  // A snapshot of every key, taken after the events told. A key held at the
  // first snapshot was pressed before the game: its release counts, its
  // press does not.
  void take(const KeySnapshot& snapshot);
  // 1 for each press (release) not yet handed out, one a call; 0 otherwise.
  int32_t pressed(int32_t key);
  int32_t released(int32_t key);
  // 1 while the key is held at the last snapshot, or if it went down at all
  // since the snapshot before (a chord sent at once); 0 otherwise.
  int32_t held(int32_t key) const;

 private:
  struct Key {
    bool down = false;          // as last counted
    bool downSince = false;     // went down since the last snapshot
    bool heldAtSnapshot = false;
    uint8_t presses = 0;        // waiting for the game
    uint8_t releases = 0;
  };
  void change(Key& key, bool down);

  std::array<Key, 256> keys_{};
  bool first_ = true;
};

// The left button as GetAsyncKeyState tells it: bit 15 while it is down,
// bit 0 when it went down since the previous query.
class ButtonLatch {
 public:
  // A press seen as an event, however short.
  void press() { pressed_ = true; }
  int16_t query(bool downNow);
  void clear() { *this = ButtonLatch{}; }

 private:
  bool pressed_ = false;
  bool downBefore_ = false;
};

// An X server's key code in the game's numbering of keys (the PC keyboard's
// set 1, as DirectInput numbers it: Escape is 1); 0 for keys it has no
// number for. Every server that reads its keyboards through evdev or
// libinput numbers a key by its Linux input code plus 8.
uint8_t directInputKeyFromX(int keycode);

// A browser's name of a key (KeyboardEvent.code, which names the key's
// place, not its letter) and its number in the same numbering.
struct WebKey {
  const char* code;
  uint8_t key;
};
// Every key a browser names that the numbering has, each once.
std::span<const WebKey> webKeys();
// The number of the key a browser names `code`; 0 for keys it has no number for.
uint8_t directInputKeyFromWeb(std::string_view code);

// The cursor is measured from the window's outer corner, which lies the
// frame's left width and top height before the client area's origin.
struct Point {
  int32_t x;
  int32_t y;
};
Point cursorFromOuterCorner(Point global, Point client, int32_t borderLeft,
                            int32_t borderTop);

// Where the 640 x 400 picture sits in the client area: each of its pixels
// is a scale x scale square, the first one's corner at `corner`.
struct PictureLayout {
  int32_t scale;
  Point corner;
};
// The picture in a client area of the given size: the largest whole scale
// up to `largestScale` that fits (at least 1), centred, halves rounded down.
PictureLayout pictureLayout(int32_t clientWidth, int32_t clientHeight, int32_t largestScale);

// The cursor as a scale-1 window would give it, whatever the scale: the
// pointer's client position over the picture divided by the scale (rounded
// toward minus infinity, also left of and above the picture), plus the
// frame's left width and top height as the window has them.
Point gameCursor(Point inClient, const PictureLayout& picture, Point frame);

// The largest whole scale from 1 to maxScale at which a 640 x 400 picture,
// with `frame` (width and height of the window's frame) around it, fits
// within 90 % of the work area; 1 when none does.
int32_t fittingScale(int32_t workWidth, int32_t workHeight, Point frame, int32_t maxScale);

// The desktop's whole scale factor from GDK_SCALE (a whole number from 1 to
// 8) or else from an Xft.dpi line in the X resources (dpi / 96, to the
// nearest, at least 1); 1 when neither is given or readable.
int32_t desktopFactor(const char* gdkScale, const char* resources);

// Keeps more than 1/(fps + 1) s between the ends of successive waits, on a
// counter of `frequency` ticks per second. Sleeps through most of a wait and
// spins only for the last stretch, so a frame costs little processor time.
class FramePacer {
 public:
  // A sleep wakes some 0.1 ms late anyway (timer slack and wake-up), so a
  // longer stretch is mostly spun for nothing; a frame then lasts a little
  // past its 1/61 s, never less.
  static constexpr uint64_t SpinMicroseconds = 50;

  // Clock needs uint64_t now() and void sleepMicroseconds(uint64_t).
  template <class Clock>
  uint64_t wait(Clock& clock);

  bool setCap(int32_t fps, uint64_t frequency);
  bool capped() const { return fps_ > 0; }
  void clear() { *this = FramePacer{}; }

 private:
  // Time still to wait from `elapsed` ticks on, in microseconds; 0 when done.
  uint64_t remainingMicroseconds(uint64_t elapsed) const;

  int64_t fps_ = 0;
  uint64_t frequency_ = 0;
  uint64_t lastEnd_ = 0;
  bool started_ = false;
};

template <class Clock>
uint64_t FramePacer::wait(Clock& clock) {
  uint64_t now = clock.now();
  if (!capped() || !started_) {
    started_ = capped();
    lastEnd_ = now;
    return now;
  }
  for (;;) {
    const uint64_t left = remainingMicroseconds(now - lastEnd_);
    if (left == 0) break;
    if (left > SpinMicroseconds) clock.sleepMicroseconds(left - SpinMicroseconds);
    now = clock.now();
  }
  lastEnd_ = now;
  return now;
}

// The seed that YULETRAIN_SEED asks for: a decimal number from 0 to
// 4294967295. Nothing (the clock seeds) for no text, an empty one, or anything else.
std::optional<uint32_t> seedFromText(const char* text);

}  // namespace platform::host
