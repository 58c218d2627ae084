// Renders what the game plays to WAV files, through the game's own mixer,
// so anyone can listen without starting the game:
//   render_audio <dir>   (or: ninja -C build listen_audio -> build/listen/)
// Writes soundtrack.wav (the intro and the loop twice, 39.6 s), title.wav
// (as long, at the title screen's level), and jump.wav, present.wav and
// lost.wav as each sound plays in the game.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "media/assets.h"
#include "platform/core/audio_mixer.h"
#include "platform/platform.h"

namespace {

void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}

bool writeStereo(const std::string& path, const std::vector<int16_t>& pcm) {
  const uint32_t bytes = uint32_t(pcm.size() * 2);
  std::vector<uint8_t> f = {'R', 'I', 'F', 'F'};
  put32(f, 36 + bytes);
  for (char c : std::string("WAVEfmt ")) f.push_back(uint8_t(c));
  put32(f, 16);
  put16(f, 1);
  put16(f, 2);
  put32(f, platform::MixRate);
  put32(f, platform::MixRate * 4);
  put16(f, 4);
  put16(f, 16);
  for (char c : std::string("data")) f.push_back(uint8_t(c));
  put32(f, bytes);
  for (int16_t s : pcm) put16(f, uint16_t(s));
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
  std::printf("%s: %.3f s\n", path.c_str(), double(pcm.size() / 2) / platform::MixRate);
  return bool(out);
}

std::vector<int16_t> render(int32_t frames) {
  std::vector<int16_t> pcm(size_t(frames) * 2);
  platform::renderAudio(pcm.data(), frames);
  return pcm;
}

// One sound from its first sample until its voice falls silent.
std::vector<int16_t> renderSound(int32_t sound) {
  platform::playSound(sound);
  std::vector<int16_t> pcm;
  while (platform::soundVoiceActive(sound)) {
    const std::vector<int16_t> block = render(64);
    pcm.insert(pcm.end(), block.begin(), block.end());
  }
  return pcm;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_audio <dir>\n");
    return 2;
  }
  using namespace platform;
  const std::string dir = argv[1];
  soundFromWave(1, embedded::soundJumpWav, embedded::soundJumpWavSize);
  setSoundFrequency(1, 12000);
  soundFromWave(2, embedded::soundPresentWav, embedded::soundPresentWavSize);
  soundFromWave(3, embedded::soundLostWav, embedded::soundLostWavSize);
  bool ok = writeStereo(dir + "/jump.wav", renderSound(1)) &&
            writeStereo(dir + "/present.wav", renderSound(2)) &&
            writeStereo(dir + "/lost.wav", renderSound(3));

  // The soundtrack as start-up loads it; the title then plays it at 60.
  for (const int32_t level : {100, 60}) {
    resetAudio();
    uint8_t* buffer = allocBuffer(1, 20000);
    const int32_t length =
        unpackBlob(embedded::packedSoundtrack, embedded::packedSoundtrackSize, buffer, 20000);
    if (length == 0 || loadModule(buffer, length) == 0) {
      std::fprintf(stderr, "render_audio: the soundtrack did not unpack and load\n");
      return 1;
    }
    playModule();
    setModuleVolume(level);
    ok = ok && writeStereo(dir + (level == 100 ? "/soundtrack.wav" : "/title.wav"),
                           render(MixRate * 396 / 10));
  }
  resetAudio();
  return ok ? 0 : 1;
}
