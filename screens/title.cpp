#include "screens/title.h"

#include "media/catalogue.h"
#include "model/records.h"
#include "platform/platform.h"

namespace screens {

namespace {

using game::g;

constexpr int32_t StartFadeStep = 5;
constexpr int32_t BaseAngle = 240;
constexpr int32_t TurnAboutCentre = 1;
constexpr int32_t FadeTileSide = 257;  // a 256 tile shows one pixel larger

// Four tests in a row, each seeing the ones before: at the top the intensity
// touches 255 and comes straight back to 254 in the same frame, so 255 is
// never drawn; the tilt does the same at 60.
void advanceLogoMotion() {
  game::LogoMotion& m = g.logoMotion;
  if (m.growing == 1) {
    m.intensity += 1;
    m.size += 3;
    if (m.intensity > 254) m.growing = 0;
  }
  if (m.growing == 0) {
    m.intensity -= 1;
    m.size -= 3;
    if (m.intensity < 100) m.growing = 1;
  }
  if (m.tiltRising == 1) {
    m.tilt += 1;
    if (m.tilt == 60) m.tiltRising = 0;
  }
  if (m.tiltRising == 0) {
    m.tilt -= 1;
    if (m.tilt == 0) m.tiltRising = 1;
  }
}

// The Santa drifts up and left as it swells, so its centre creeps too.
void drawBigSanta() {
  const game::LogoMotion& m = g.logoMotion;
  platform::scaleSprite3D(media::SpriteBigSantaScalable, m.size, m.size);
  platform::rotateSprite3D(media::SpriteBigSantaScalable, BaseAngle + m.tilt, TurnAboutCentre);
  platform::blitBlended(media::SpriteBigSantaScalable, 50 - m.intensity, 250 - m.intensity,
                        m.intensity);
}

void stepStartFade() {
  g.records.fadeLevel += StartFadeStep;
  drawFadeOverlay(g.records.fadeLevel);
  if (g.musicVolume > 0) {
    g.musicVolume -= 1;
    platform::setModuleVolume(g.musicVolume);
  }
}

// Checked in every title frame; only the start fade ever raises the level.
// The 51st step reaches 255, the first value past 250.
void beginGameWhenFaded() {
  if (g.records.fadeLevel <= FadeComplete) return;
  g.records.fadeLevel = 0;
  g.records.gameState = game::Playing;
  platform::stopModule();
}

}  // namespace

void titleFrame() {
  platform::blit(media::SpriteTitlePicture, 0, 0);
  advanceLogoMotion();
  platform::begin3D();
  drawBigSanta();
  if (g.records.gameState == game::StartFade) stepStartFade();
  platform::end3D();
  beginGameWhenFaded();
}

void drawFadeOverlay(int32_t level) {
  for (int32_t row = 0; row < 2; ++row)
    for (int32_t column = 0; column < 3; ++column)
      platform::blitBlended(media::SpriteFadeTileScalable, column * FadeTileSide,
                            row * FadeTileSide, level);
}

}  // namespace screens
