// A mixer on another thread (a browser's audio thread) is fed the game's
// sound calls as this mixer relays them, with no word of when the mix was
// taken: obeyed in order, between the same renders, they must make the same
// samples, even once the caller's buffers are gone.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "media/catalogue.h"
#include "platform/core/audio_mixer.h"
#include "platform/platform.h"
#include "tests/support/audio_render.h"

namespace {

using audio_test::render;
using namespace platform;

struct Kept {
  SoundOrder order;
  std::vector<uint8_t> bytes;
};
std::vector<Kept> relayed;

void keep(const SoundOrder& o) {
  relayed.push_back({o, std::vector<uint8_t>(o.bytes, o.bytes + o.size)});
}

// A game's worth of calls with renders between them; each render notes how
// many orders had come before it.
struct Step {
  std::function<void()> calls;
  int32_t frames;
};

const uint8_t damagedWave[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};

std::vector<Step> session() {
  return {
      {[] { ASSERT_GT(audio_test::loadSoundtrack(), 0); }, 0},
      {[] {
         playModule();
         setModuleVolume(60);
         media::makeSounds();
       },
       3000},
      {[] { playSound(media::SoundJump); }, 700},
      {[] {
         playSound(media::SoundJump);  // cut off: the old play fades out first
         setSoundFrequency(media::SoundPresent, 22050);
         playSound(media::SoundPresent);
       },
       900},
      {[] { muteAudio(1); }, 300},
      {[] {
         muteAudio(0);
         holdAudio(1);
       },
       300},
      {[] {
         holdAudio(0);
         setModuleVolume(20);
         freeSound(media::SoundPresent);
         soundFromWave(media::SoundLost, damagedWave, sizeof damagedWave);
         playSound(media::SoundLost);
       },
       1200},
      {[] {
         stopModule();
         playModule();  // from the top again
         playSound(media::SoundJump);
       },
       2000},
  };
}

TEST(MixerRelay, ACopyObeyingTheRelayedCallsMixesTheSameSamples) {
  resetAudio();
  relayed.clear();
  relaySounds(keep);
  std::vector<int16_t> original;
  std::vector<size_t> ordersBefore;
  for (const Step& step : session()) {
    step.calls();
    ordersBefore.push_back(relayed.size());
    const std::vector<int16_t> part = render(step.frames);
    original.insert(original.end(), part.begin(), part.end());
  }
  relaySounds(nullptr);
  resetAudio();  // the banks go with it: the copy has only the orders' bytes
  const size_t sent = relayed.size();
  EXPECT_EQ(sent, ordersBefore.back()) << "relayed after it was stopped";
  EXPECT_FALSE(audio_test::silent(original));

  std::vector<int16_t> copy;
  size_t obeyed = 0;
  const std::vector<Step> steps = session();
  for (size_t i = 0; i < steps.size(); ++i) {
    for (; obeyed < ordersBefore[i]; ++obeyed) {
      SoundOrder o = relayed[obeyed].order;
      o.bytes = relayed[obeyed].bytes.data();
      obey(o);
    }
    const std::vector<int16_t> part = render(steps[i].frames);
    copy.insert(copy.end(), part.begin(), part.end());
  }
  EXPECT_EQ(relayed.size(), sent) << "obeying relayed again";
  EXPECT_TRUE(copy == original);
  resetAudio();
}

}  // namespace
