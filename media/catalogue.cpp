/*
 * Makes everything the game shows and plays from the bytes embedded in the program, through the
 * platform's calls, and hands back the handles the shell must keep. Sprites are made in dependency
 * order: each picture is loaded before its colour key is set, and each scalable sprite is made
 * only after its source sprite is loaded or drawn. startSoundtrack returns its buffer and length,
 * and releaseAudio frees the sounds and stops the music at shutdown.
 */
#include "media/catalogue.h"

#include <string>

#include "media/assets.h"

namespace media {

using namespace platform;

// Flag bit 1 picks weight 700 instead of 0; bits 2, 4 and 8 each turn into a 1 or 0 argument.
Font createFont(const char* face, int32_t height, int32_t flags) {
  const std::string name = face;  // the system font maker gets its own copy
  return CreateFontA(height, (flags & 1) ? 700 : 0, (flags & 2) ? 1 : 0, (flags & 4) ? 1 : 0,
                     (flags & 8) ? 1 : 0, name.c_str());
}

Fonts makeFonts() {
  Fonts fonts;
  fonts.big = createFont("Verdana", 48, 0);
  fonts.small = createFont("Verdana", 24, 0);
  return fonts;
}

namespace {

// Sprites are plain unless a mode is given.
void picture(SpriteId sprite, const uint8_t* bytes, size_t size, int32_t mode = ModePlain) {
  spriteFromBitmap(sprite, bytes, size, mode);
}

// A picture whose pixels of one colour are not drawn.
void keyedPicture(SpriteId sprite, const uint8_t* bytes, size_t size, int32_t r, int32_t g,
                  int32_t b) {
  picture(sprite, bytes, size);
  setColorKey(sprite, r, g, b);
}

}  // namespace

void makeSprites() {
  using namespace embedded;
  picture(SpriteSantaWalk0, santaWalk0Bmp, santaWalk0BmpSize);
  picture(SpriteSantaWalk1, santaWalk1Bmp, santaWalk1BmpSize);
  picture(SpriteSantaWalk2, santaWalk2Bmp, santaWalk2BmpSize);
  // The three walking frames share one key colour, set once they are all loaded.
  for (SpriteId walk : {SpriteSantaWalk0, SpriteSantaWalk1, SpriteSantaWalk2})
    setColorKey(walk, 32, 156, 0);
  keyedPicture(SpriteLog, logBmp, logBmpSize, 0, 24, 64);
  keyedPicture(SpriteSnowman, snowmanBmp, snowmanBmpSize, 0, 0, 0);
  keyedPicture(SpriteSignPost, signPostBmp, signPostBmpSize, 239, 239, 255);
  keyedPicture(SpriteInsect, insectBmp, insectBmpSize, 0, 0, 0);
  keyedPicture(SpritePresent, presentBmp, presentBmpSize, 0, 0, 0);
  keyedPicture(SpriteSnowStrip, snowStripBmp, snowStripBmpSize, 255, 0, 0);
  picture(SpriteNightSky, nightSkyBmp, nightSkyBmpSize);
  keyedPicture(SpriteMountains, mountainsBmp, mountainsBmpSize, 255, 0, 0);
  keyedPicture(SpriteMountainsMirrored, mountainsMirroredBmp, mountainsMirroredBmpSize, 255, 0, 0);
  picture(SpriteTitlePicture, titlePictureBmp, titlePictureBmpSize);
  // Loaded as a scalable source, keyed, and only then given the scalable sprite made from it.
  picture(SpriteBigSanta, bigSantaBmp, bigSantaBmpSize, ModeScalableSource);
  setColorKey(SpriteBigSanta, 33, 158, 0);
  newScalableSprite(SpriteBigSantaScalable, SpriteBigSanta);
  // Made empty, then filled before the scalable sprite is made from it, so that sprite copies a
  // drawn tile.
  newSprite(SpriteFadeTile, 256, 256, ModeScalableSource);
  // Near-black, not black: black is the tile's key and would not show.
  beginDrawing(spriteTarget(SpriteFadeTile));
  fillBox(0, 0, 256, 256, rgb(5, 5, 5));
  endDrawing();
  newScalableSprite(SpriteFadeTileScalable, SpriteFadeTile);
  // Made empty and keyed on black.
  newSprite(SpriteCursorBox, 5, 40, ModePlain);
  setColorKey(SpriteCursorBox, 0, 0, 0);
}

void makeSounds() {
  using namespace embedded;
  soundFromWave(SoundJump, soundJumpWav, soundJumpWavSize);
  setSoundFrequency(SoundJump, 12000);
  soundFromWave(SoundPresent, soundPresentWav, soundPresentWavSize);
  soundFromWave(SoundLost, soundLostWav, soundLostWavSize);
}

Soundtrack startSoundtrack(int32_t volume) {
  Soundtrack soundtrack;
  // Without a buffer the soundtrack comes back empty with length 0, and the game runs silent.
  soundtrack.buffer = allocBuffer(SoundtrackBank, SoundtrackBufferSize);
  if (soundtrack.buffer == nullptr) return soundtrack;
  soundtrack.length = unpackBlob(embedded::packedSoundtrack, embedded::packedSoundtrackSize,
                                 soundtrack.buffer, SoundtrackBufferSize);
  // Plays only when unpacking gave bytes and the module loaded. Otherwise the buffer and length
  // still come back, but nothing plays.
  if (soundtrack.length != 0 && loadModule(soundtrack.buffer, soundtrack.length) != 0) {
    playModule();
    setModuleVolume(volume);
  }
  return soundtrack;
}

// Only the sounds and the music are released here. Fonts and sprites are not.
void releaseAudio() {
  freeSound(SoundJump);
  freeSound(SoundPresent);
  freeSound(SoundLost);
  stopModule();
}

}  // namespace media
