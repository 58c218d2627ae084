// The title picture blitted every frame puts back only what was drawn over
// it since the last frame; every frame must still be the one a whole copy
// gives, whatever else touches the screen or the picture in between.
#include <gtest/gtest.h>

#include <vector>

#include "game_fixture.h"
#include "platform/sprites.h"
#include "screens/ticker.h"
#include "screens/title.h"

namespace {

using namespace yule_test;
using game::g;

// FNV-1a over the back buffer, read pixel by pixel: framePixels() would
// make the screen forget its picture and hide what this test looks for.
uint64_t frameHash() {
  uint64_t hash = 1469598103934665603u;
  for (int32_t y = 0; y < platform::ScreenHeight; ++y)
    for (int32_t x = 0; x < platform::ScreenWidth; ++x) {
      hash ^= platform::framePixel(x, y);
      hash *= 1099511628211u;
    }
  return hash;
}

class ScreenPictureTest : public GameFixture {
 protected:
  // A run of title frames with the Santa small and large, the ticker, the
  // start fade, and other drawing and changes to the picture in between.
  static std::vector<uint64_t> titleRun() {
    using namespace platform;
    std::vector<uint64_t> hashes;
    g.tickerFrames = 45;
    for (int32_t frame = 0; frame < 90; ++frame) {
      if (frame == 30) g.logoMotion = {250, 752, 1, 30, 1};
      if (frame == 70) g.records.gameState = game::StartFade;
      screens::titleFrame();
      screens::tickerFrame();
      switch (frame) {
        case 10:  // another picture over part of the screen
          blitKeyed(media::SpriteSantaWalk0, 100, 100);
          blit(media::SpriteSantaWalk1, 600, 380);
          break;
        case 14: {  // drawing on the screen in a block
          beginDrawing(screenTarget());
          fillBox(5, 5, 30, 30, rgb(1, 2, 3));
          endDrawing();
          break;
        }
        case 18:  // a change to the picture itself
          beginDrawing(spriteTarget(media::SpriteTitlePicture));
          fillBox(200, 100, 50, 40, rgb(250, 0, 0));
          endDrawing();
          break;
        case 22:  // blitted while a block is open on it, then drawn in
          beginDrawing(spriteTarget(media::SpriteTitlePicture));
          blit(media::SpriteTitlePicture, 0, 0);
          fillBox(0, 0, 640, 20, rgb(0, 250, 0));
          endDrawing();
          break;
        case 26:  // a write straight into the back buffer
          framePixels()[1000] = 0x123456;
          break;
        case 40:
          clearFrame(9, 9, 9);
          break;
        default:
          break;
      }
      hashes.push_back(frameHash());
    }
    return hashes;
  }
};

TEST_F(ScreenPictureTest, TitleFramesMatchWholeCopies) {
  platform::detail::useUnderlay(true);
  const std::vector<uint64_t> restoring = titleRun();

  TearDown();
  SetUp();
  platform::detail::useUnderlay(false);
  const std::vector<uint64_t> copying = titleRun();
  platform::detail::useUnderlay(true);

  ASSERT_EQ(restoring.size(), copying.size());
  for (size_t i = 0; i < copying.size(); ++i) EXPECT_EQ(restoring[i], copying[i]) << "frame " << i;
}

}  // namespace
