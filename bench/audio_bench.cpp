// What the audio costs: mixing 25 ms with the soundtrack and all three
// sounds playing, and how small our packer keeps the soundtrack next to
// gzip -9 and xz -9 of the same module.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/assets.h"
#include "media/catalogue.h"
#include "platform/core/audio_mixer.h"
#include "platform/core/jcalg1.h"
#include "platform/platform.h"
#include "tools/audio/jcalg1_pack.h"

namespace {

// Unpacks into a buffer of SoundtrackBufferSize bytes, then trims it to the count unpackBlob
// returns; a zero or negative count leaves an empty vector, so no caller reads bytes that were
// never unpacked.
std::vector<uint8_t> unpackedModule() {
  std::vector<uint8_t> module(media::SoundtrackBufferSize);
  const int32_t n = platform::unpackBlob(embedded::packedSoundtrack, embedded::packedSoundtrackSize,
                                         module.data(), module.size());
  module.resize(size_t(n > 0 ? n : 0));
  return module;
}

void BM_Mix25msWithSoundtrackAndSounds(benchmark::State& state) {
  using namespace platform;
  // Starts from a reset mixer and resets again at the end, so voices and the module from this
  // benchmark do not carry into other ones.
  resetAudio();
  media::makeSounds();
  const std::vector<uint8_t> module = unpackedModule();
  if (loadModule(module.data(), int32_t(module.size())) == 0) {
    state.SkipWithError("the soundtrack did not load");
    return;
  }
  playModule();
  // MixRate / 40 frames is a fortieth of a second, truncated; pcm holds two samples per frame,
  // interleaved for the two channels.
  constexpr int32_t frames = MixRate / 40;  // 25 ms
  std::vector<int16_t> pcm(2 * frames);
  for (auto _ : state) {
    // Keep all three voices busy: each restarts before it could end.
    for (int32_t s = media::SoundJump; s <= media::SoundLost; ++s)
      if (!soundVoiceActive(s)) playSound(s);
    renderAudio(pcm.data(), frames);
    benchmark::DoNotOptimize(pcm.data());
  }
  // Each iteration mixes 0.025 s of audio, and kIsRate divides by the elapsed time: 4000
  // iterations in one second report 100 seconds of audio mixed per second.
  state.counters["audio_seconds_per_second"] =
      benchmark::Counter(double(state.iterations()) * 0.025, benchmark::Counter::kIsRate);
  resetAudio();
}
BENCHMARK(BM_Mix25msWithSoundtrackAndSounds);

// The size of `tool` -9 of the bytes, by the tool itself; 0 when it is missing.
double externalSize(const std::vector<uint8_t>& bytes, const char* tool) {
  // mkstemp replaces the six X's with a unique name and creates the file; the same path then
  // serves the command and the removal.
  char path[] = "/tmp/yule_module_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  FILE* f = fdopen(fd, "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  // The tool's compressed output goes to wc -c, so the number read back is its size in bytes;
  // stderr is dropped, and a tool that does not run leaves wc counting nothing.
  const std::string command = std::string(tool) + " -9 -c " + path + " 2>/dev/null | wc -c";
  double size = 0;
  if (FILE* p = popen(command.c_str(), "r")) {
    if (std::fscanf(p, "%lf", &size) != 1) size = 0;
    pclose(p);
  }
  std::remove(path);
  return size;
}

void BM_PackSoundtrack(benchmark::State& state) {
  const std::vector<uint8_t> module = unpackedModule();
  size_t packed = 0;
  for (auto _ : state) {
    // Each iteration overwrites packed, so the counters report the size from the last pack.
    packed = jcalg1::pack(module.data(), module.size()).size();
    benchmark::DoNotOptimize(packed);
  }
  state.counters["module_bytes"] = double(module.size());
  state.counters["packed_bytes"] = double(packed);
  state.counters["embedded_bytes"] = double(embedded::packedSoundtrackSize);
  // The external tools run once, after the timing loop, so their time never enters the measured
  // iterations.
  state.counters["gzip9_bytes"] = externalSize(module, "gzip");
  state.counters["xz9_bytes"] = externalSize(module, "xz");
}
BENCHMARK(BM_PackSoundtrack)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnpackSoundtrack(benchmark::State& state) {
  std::vector<uint8_t> out(media::SoundtrackBufferSize);
  for (auto _ : state) {
    // Every iteration unpacks into the same buffer; only the returned count is kept from being
    // optimized away.
    benchmark::DoNotOptimize(platform::unpackBlob(
        embedded::packedSoundtrack, embedded::packedSoundtrackSize, out.data(), out.size()));
  }
}
BENCHMARK(BM_UnpackSoundtrack);

}  // namespace
