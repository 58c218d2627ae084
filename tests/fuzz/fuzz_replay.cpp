// Any bytes as a replay file, and as a replay's link: read without fault, and
// a replay that was read is written back as bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/replay.h"
#include "game/watch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  game::replay::Replay read;
  std::string problem;
  if (game::replay::decode(bytes, read, problem)) {
    game::replay::Replay again;
    if (!game::replay::decode(game::replay::encode(read), again, problem) || again != read)
      std::abort();
  } else if (problem.empty()) {
    std::abort();
  }
  if (const auto packed = game::packedFromLink(bytes)) {
    if (game::packedFromLink("#replay=" + game::base64Url(*packed)) != packed) std::abort();
  }
  return 0;
}
