// What the game shows and plays, by number, and the start-up steps that make
// it all. Other folders name sprites and sounds only through these names.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace media {

// Plain and scalable sprites share one list; 8, 9 and 19 stay empty.
enum SpriteId : int32_t {
  SpriteSantaWalk0 = 0,
  SpriteSantaWalk1 = 1,
  SpriteSantaWalk2 = 2,
  SpriteLog = 3,
  SpriteSnowman = 4,
  SpriteSignPost = 5,
  SpriteInsect = 6,
  SpritePresent = 7,
  SpriteSnowStrip = 10,
  SpriteNightSky = 11,
  SpriteMountains = 12,
  SpriteMountainsMirrored = 13,
  SpriteTitlePicture = 14,
  SpriteBigSanta = 15,
  SpriteBigSantaScalable = 16,
  SpriteFadeTile = 17,
  SpriteFadeTileScalable = 18,
  SpriteCursorBox = 20,
};

enum SoundId : int32_t {
  SoundJump = 1,
  SoundPresent = 2,
  SoundLost = 3,
};

inline constexpr int32_t SoundtrackBank = 1;
inline constexpr int32_t SoundtrackBufferSize = 20000;

// Font flags: 1 bold, 2 italic, 4 underline, 8 strike-out.
platform::Font createFont(const char* face, int32_t height, int32_t flags);

struct Fonts {
  platform::Font big;    // the score
  platform::Font small;  // the ticker
};

struct Soundtrack {
  uint8_t* buffer = nullptr;  // the unpacked module, in its bank
  int32_t length = 0;         // 0: no soundtrack
};

// The two fonts, then the sprites, in the order the game has always made
// them. Results are not tested: a failed step leaves its number empty and
// the game runs on. The shell keeps what is handed back.
Fonts makeFonts();
void makeSprites();

// The three sounds, with the jump at 12000 samples per second.
void makeSounds();
// Unpacks and loads the soundtrack and starts it at `volume`; without a
// soundtrack the game simply runs silent.
Soundtrack startSoundtrack(int32_t volume);
// Frees the three sounds and stops the music.
void releaseAudio();

}  // namespace media
