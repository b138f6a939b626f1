// The nearest colour of a palette to any colour: the least squared RGB
// distance, the lowest index on a tie. The RGB cube is cut into cells, and
// each cell a picture uses gets beforehand the list of the palette colours
// that can be nearest to some point of it; a search looks at that list only.
// Small cells (4 levels a side) take their lists from the large cell (16 a
// side) around them, so a list costs little to make. The lists are made on
// threads; after that the searcher only reads, and any number of threads may
// ask it at once.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "color/GruposColores.hpp"
#include "imagen/Imagen.hpp"

namespace imagiro {

class Cuadrilla;

// A box of the RGB cube: the lowest and highest level of red, green and blue.
struct Region {
  std::array<int, 3> menor{255, 255, 255};
  std::array<int, 3> mayor{0, 0, 0};
};

// The nearest colour of a palette to the colours of one region. Only the
// palette colours that can be nearest somewhere in it are searched, nearest
// to the region first, until the rest are all farther than the nearest found.
class CercanosEnRegion {
 public:
  // `colores` as ColoresDe gives them.
  void Elegir(std::span<const std::uint32_t> colores, const Region& region);
  // Only for colours (0xRRGGBB) of the region last chosen.
  std::uint8_t Cercano(std::uint32_t color) const;

 private:
  std::vector<std::uint32_t> lista_;
  std::vector<GrupoColores> grupos_;
  std::vector<int> cerca_;  // of each group's first colour, the nearest to the region
};

class BuscadorColor {
 public:
  // 64 × 64 × 64 small cells, (r >> 2) << 12 | (g >> 2) << 6 | b >> 2.
  static constexpr std::size_t kCeldas = std::size_t{1} << 18;
  static std::size_t Celda(std::uint32_t color) {
    return (color >> 18 & 0x3f) << 12 | (color >> 10 & 0x3f) << 6 | (color >> 2 & 0x3f);
  }

  // 1 to 256 colours. Lists are made for the cells whose count in `usadas`
  // (kCeldas of them) is not 0, on the threads of `cuadrilla`.
  BuscadorColor(std::span<const ColorRGB> paleta, std::span<const std::uint32_t> usadas, Cuadrilla& cuadrilla);

  // Only for colours (0xRRGGBB) of the cells used.
  std::uint8_t Cercano(std::uint32_t color) const {
    const std::uint32_t lista = pequenas_[Celda(color)];
    if ((lista & kUnica) != 0) return static_cast<std::uint8_t>(lista);
    const GrupoColores* p = grupos_.get() + (lista & kPrimerGrupo);
    return CercanoEnGrupos(p, p + 1 + (lista >> kGruposDesde), color);
  }

 private:
  // A small cell's list in 4 bytes: kUnica and the index of its one colour,
  // or its first group and, from bit kGruposDesde, how many more it has
  // (lists hold at most 256 colours, and all of them fewer than 2^25 groups).
  static constexpr std::uint32_t kUnica = 1u << 31;
  static constexpr int kGruposDesde = 25;
  static constexpr std::uint32_t kPrimerGrupo = (1u << kGruposDesde) - 1;
  // Lists start at a whole group of 4 candidates and are filled up to one
  // with copies of their last colour, which cannot change the nearest.
  static constexpr std::uint32_t kGrupo = 4;
  // A list not made is all zero: a made one holds at least one colour. The
  // tables come zeroed from calloc, so a page of them costs memory only once
  // a list there is made.
  struct Lista {
    std::uint32_t inicio;  // in colours, from the first group
    std::uint32_t cuenta;
  };
  struct LiberarTabla {
    void operator()(void* p) const { std::free(p); }
  };
  template <typename T>
  using Tabla = std::unique_ptr<T[], LiberarTabla>;
  template <typename T>
  static Tabla<T> NuevaTabla(std::size_t n);
  static std::uint32_t Empaquetar(const Lista& lista, const std::vector<std::uint32_t>& colores);
  static Lista Elegir(const std::uint32_t* de, std::uint32_t cuenta, int r, int g, int b, int lado,
                      std::vector<std::uint32_t>& a);
  std::vector<std::uint32_t> PrepararGrandes(std::span<const std::uint32_t> colores,
                                             std::span<const std::uint32_t> usadas, int desde, int hasta);

  Tabla<Lista> grandes_;            // 16 × 16 × 16, while the lists are made
  Tabla<std::uint32_t> pequenas_;  // 64 × 64 × 64
  std::unique_ptr<GrupoColores[]> grupos_;  // every list, in the order of the cells
};

}  // namespace imagiro
