// Stored 24-bit pixels (blue, green, red) as 0xffRRGGBB, as BMP and Targa
// keep them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imagiro::codec {

// Reads 3 × n bytes from `origen`, none past them, and writes n words.
void ExpandirBGR(const std::uint8_t* origen, std::uint32_t* destino, std::size_t n);

}  // namespace imagiro::codec
