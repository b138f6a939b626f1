// A palette as stored in files: 256 entries of red, green, blue bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imagiro/tipos.hpp"

namespace imagiro::codec {

inline constexpr std::size_t kBytesPaleta = 768;

inline void PonerPaleta(std::uint8_t* destino, const Paleta& paleta) {
  for (const ColorRGB& c : paleta) {
    *destino++ = c.r;
    *destino++ = c.g;
    *destino++ = c.b;
  }
}

inline Paleta PaletaDeBytes(const std::uint8_t* origen) {
  Paleta p;
  for (ColorRGB& c : p) {
    c = {origen[0], origen[1], origen[2]};
    origen += 3;
  }
  return p;
}

}  // namespace imagiro::codec
