// Any bytes as a packed blob: unpacking stays inside the destination and
// gives 0 or a length that fits. Some small inputs also go through the
// packer and back, which must give them unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/jcalg1.h"
#include "platform/platform.h"
#include "tools/audio/jcalg1_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the destination's size, so the header's
  // length meets destinations just too small and just large enough.
  const size_t room = size_t(data[0] | data[1] << 8);
  const std::vector<uint8_t> blob(data + 2, data + size);  // exactly its bytes
  std::vector<uint8_t> out(room);
  const int32_t n = platform::unpackBlob(blob.data(), blob.size(), out.data(), out.size());
  if (n < 0 || size_t(n) > room) std::abort();

  // Packing is slower than unpacking: one input in eight takes the round trip.
  if (size <= 600 && (data[0] & 7) == 0) {
    const std::vector<uint8_t> packed = jcalg1::pack(data, size);
    std::vector<uint8_t> back(size);
    if (jcalg1::unpack(packed.data(), packed.size(), back.data(), back.size()) != int32_t(size))
      std::abort();
    if (std::memcmp(back.data(), data, size) != 0) std::abort();
  }
  return 0;
}
