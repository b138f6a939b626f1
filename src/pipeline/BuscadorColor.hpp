// The nearest colour of a palette to any colour: the least squared RGB
// distance, the lowest index on a tie. The RGB cube is cut into 32 × 32 × 32
// cells; the first time a cell is asked for, it gets the list of the palette
// colours that can be nearest to some point of it, and every later search
// there looks at that list only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pipeline/Imagen.hpp"

namespace imagiro {

class BuscadorColor {
 public:
  // At most 256 colours.
  explicit BuscadorColor(std::span<const ColorRGB> paleta);

  std::uint8_t Cercano(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const int celda = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    if (inicio_[celda] == kSinHacer) Preparar(celda);
    const std::uint32_t* c = candidatos_.data() + inicio_[celda];
    const std::uint32_t* fin = c + cuenta_[celda];
    int mejor = 1 << 30;
    std::uint32_t elegido = 0;
    for (; c != fin; ++c) {
      const int dr = r - static_cast<int>((*c >> 16) & 0xff);
      const int dg = g - static_cast<int>((*c >> 8) & 0xff);
      const int db = b - static_cast<int>(*c & 0xff);
      const int d = dr * dr + dg * dg + db * db;
      if (d < mejor) {
        mejor = d;
        elegido = *c;
      }
    }
    return static_cast<std::uint8_t>(elegido >> 24);
  }

 private:
  static constexpr std::uint32_t kSinHacer = 0xffffffff;
  void Preparar(int celda);

  std::vector<ColorRGB> paleta_;
  std::vector<std::uint32_t> inicio_;  // per cell, into candidatos_
  std::vector<std::uint16_t> cuenta_;  // per cell
  std::vector<std::uint32_t> candidatos_;  // index << 24 | 0xRRGGBB, by index
};

}  // namespace imagiro
