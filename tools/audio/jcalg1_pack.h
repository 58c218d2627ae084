// Packs bytes into the JCALG1 form that the game's unpacker reads: a "JC"
// header, then the shortest bit stream this packer can find. Build time only:
// the parse is thorough rather than quick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jcalg1 {

// Packs `size` bytes into a whole blob, checksum included.
std::vector<uint8_t> pack(const uint8_t* data, size_t size);

}  // namespace jcalg1
