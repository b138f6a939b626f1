// The nearest colour of a palette to any colour: the least squared RGB
// distance, the lowest index on a tie. The RGB cube is cut into cells; the
// first time a cell is asked for, it gets the list of the palette colours
// that can be nearest to some point of it, and later searches there look at
// that list only. Small cells (4 levels a side) take their lists from the
// large cell (16 a side) around them, so a list costs little to make.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "imagen/Imagen.hpp"

namespace imagiro {

class BuscadorColor {
 public:
  // 1 to 256 colours.
  explicit BuscadorColor(std::span<const ColorRGB> paleta);

  std::uint8_t Cercano(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const int celda = (r >> 2) << 12 | (g >> 2) << 6 | (b >> 2);
    if (pequenas_[celda].cuenta == 0) PrepararPequena(celda);
    const std::uint32_t* c = candidatos_.data() + pequenas_[celda].inicio;
    const std::uint32_t* fin = c + pequenas_[celda].cuenta;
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
  // A list not made yet is all zero: a made one holds at least one colour.
  // The tables come zeroed from calloc, so a page of them costs memory only
  // once a colour of its cells is asked for.
  struct Lista {
    std::uint32_t inicio;  // into candidatos_
    std::uint32_t cuenta;
  };
  struct LiberarTabla {
    void operator()(Lista* p) const { std::free(p); }
  };
  using Tabla = std::unique_ptr<Lista[], LiberarTabla>;
  static Tabla NuevaTabla(std::size_t listas);
  void PrepararPequena(int celda);
  void PrepararGrande(int celda);
  // Appends those of candidatos_[desde, desde + cuenta) that can be nearest
  // in the cell of side `lado` at (r, g, b).
  Lista Elegir(std::uint32_t desde, std::uint32_t cuenta, int r, int g, int b, int lado);

  std::uint32_t colores_;        // the palette, at the start of candidatos_
  Tabla grandes_;   // 16 × 16 × 16
  Tabla pequenas_;  // 64 × 64 × 64
  std::vector<std::uint32_t> candidatos_;  // index << 24 | 0xRRGGBB; each list by index
};

}  // namespace imagiro
