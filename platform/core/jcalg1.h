// The JCALG1 packed form of the soundtrack: a "JC" header (signature,
// unpacked length, checksum) followed by a bit stream of 32-bit words.
// Pure code with no library behind it, so the build-time packer
// (tools/audio) shares it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jcalg1 {

inline constexpr size_t HeaderSize = 10;

// How many more bytes a match copies than its coded length says; the packer
// and the unpacker must agree on it to the byte.
constexpr uint32_t lengthBonus(uint32_t offset) {
  if (offset >= 0x10000) return 3;
  if (offset >= 0x37FF) return 2;
  if (offset >= 0x27F) return 1;
  if (offset <= 127) return 4;
  return 0;
}

// The header's checksum of `size` bytes (0 for fewer than four).
uint32_t checksum(const uint8_t* data, size_t size);

// Unpacks `blob` into `destination`: the unpacked length, or 0 when the blob
// is damaged in any way, its length exceeds `destinationSize`, or a stored
// non-zero checksum differs. Reads and writes stay inside both buffers.
int32_t unpack(const uint8_t* blob, size_t blobSize, uint8_t* destination, size_t destinationSize);

}  // namespace jcalg1
