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

// Neighbouring pixels often repeat a colour: the last answer is kept.
// cercano(0xRRGGBB) gives the index of a colour.
template <typename Cercano>
void MapearFila(const std::uint32_t* origen, std::uint8_t* destino, std::int32_t ancho, const Cercano& cercano) {
  if (ancho <= 0) return;
  std::uint32_t anterior = origen[0] & 0xffffff;
  std::uint8_t indice = cercano(anterior);
  for (std::int32_t x = 0; x < ancho; ++x) {
    const std::uint32_t color = origen[x] & 0xffffff;
    if (color != anterior) {
      anterior = color;
      indice = cercano(color);
    }
    destino[x] = indice;
  }
}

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

  class Tablas;

  // 1 to 256 colours. Lists are made for the cells whose count in `usadas`
  // (kCeldas of them) is not 0, in `tablas`, on the threads of `cuadrilla`.
  BuscadorColor(std::span<const ColorRGB> paleta, std::span<const std::uint32_t> usadas, Cuadrilla& cuadrilla,
                Tablas tablas);

  // Only for colours (0xRRGGBB) of the cells used.
  std::uint8_t Cercano(std::uint32_t color) const {
    const std::uint32_t lista = pequenas_[Celda(color)];
    if (!EsLarga(lista)) return CercanoEnCorta(lista, color);
    const std::uint32_t grupos = GruposDe(lista);
    const GrupoColores* p = grupos_.get() + (grupos & kPrimerGrupo);
    return CercanoEnGrupos(p, p + 1 + (grupos >> kMasDesde), color);
  }

  // The nearest index of each pixel of a row (alpha ignored), whose colours
  // all lie in the cells used.
  void MapearFila(const std::uint32_t* origen, std::uint8_t* destino, std::int32_t ancho) const;

 private:
  // A small cell's list in 4 bytes. A short one, of at most kCorta colours,
  // holds their indices from the lowest byte up, in rising order, the last
  // repeated, so that its first byte is never above its second; nine pixels
  // in ten or more find one. A longer one has a first byte above its second,
  // and in its other 30 bits its groups: the first, and from bit kMasDesde
  // how many more (lists hold at most 256 colours, 64 groups, and the longer
  // lists of all cells fewer than 2^24 groups).
  static constexpr std::uint32_t kCorta = 4;
  static constexpr int kMasDesde = 24;
  static constexpr std::uint32_t kPrimerGrupo = (1u << kMasDesde) - 1;
  static bool EsLarga(std::uint32_t lista) { return (lista & 0xff) > (lista >> 8 & 0xff); }
  static std::uint32_t Larga(std::uint32_t grupos) {
    return 0x80 | (grupos & 0x7f) | (grupos >> 7 & 0x7f) << 8 | (grupos >> 14) << 16;
  }
  static std::uint32_t GruposDe(std::uint32_t larga) {
    return (larga & 0x7f) | (larga >> 8 & 0x7f) << 7 | (larga >> 16) << 14;
  }
  // Lists start at a whole group of 4 candidates and are filled up to one
  // with copies of their last colour, which cannot change the nearest.
  static constexpr std::uint32_t kGrupo = 4;

  // The least of (squared distance << 8 | index) over a short list's colours.
  std::uint8_t CercanoEnCorta(std::uint32_t lista, std::uint32_t color) const {
    std::uint32_t mejor = ~0u;
    for (std::uint32_t k = 0; k < kCorta; ++k) {
      const std::uint32_t i = lista >> (8 * k) & 0xff;
      const std::uint32_t p = paleta_[i];
      const int dr = static_cast<int>(p >> 16 & 0xff) - static_cast<int>(color >> 16 & 0xff);
      const int dg = static_cast<int>(p >> 8 & 0xff) - static_cast<int>(color >> 8 & 0xff);
      const int db = static_cast<int>(p & 0xff) - static_cast<int>(color & 0xff);
      mejor = std::min(mejor, static_cast<std::uint32_t>(dr * dr + dg * dg + db * db) << 8 | i);
    }
    return static_cast<std::uint8_t>(mejor);
  }

  // A list as it is chosen, in a vector of the lists of a run of large
  // cells. A large cell's is kept in grandes_ while the lists are made: one
  // not made has no colour, a made one at least one.
  struct Lista {
    std::uint32_t inicio;  // in colours, from the first group
    std::uint32_t cuenta;
  };
  struct LiberarTabla {
    void operator()(void* p) const { std::free(p); }
  };
  template <typename T>
  using Tabla = std::unique_ptr<T[], LiberarTabla>;
  static std::uint32_t Empaquetar(std::span<const std::uint32_t> lista, std::vector<std::uint32_t>& largas);
  static Lista Elegir(const std::uint32_t* de, std::uint32_t cuenta, int r, int g, int b, int lado,
                      std::vector<std::uint32_t>& a);
  std::vector<std::uint32_t> PrepararGrandes(std::span<const std::uint32_t> colores,
                                             std::span<const std::uint32_t> usadas, int desde, int hasta);
#if defined(__x86_64__)
  void MapearFilaAVX2(const std::uint32_t* origen, std::uint8_t* destino, std::int32_t ancho) const;
#endif

  Tabla<Lista> grandes_;            // 16 × 16 × 16, while the lists are made
  Tabla<std::uint32_t> pequenas_;  // 64 × 64 × 64
  std::unique_ptr<GrupoColores[]> grupos_;  // the longer lists, in the order of the cells
  std::array<std::uint32_t, 256> paleta_{};  // 0xRRGGBB by index
};

// The tables a searcher fills, made before it: their pages are made by a
// piece of the crew's next turn, on one thread, where the threads that fill
// them side by side would each wait for the same page.
class BuscadorColor::Tablas {
 public:
  explicit Tablas(Cuadrilla& cuadrilla);

 private:
  friend class BuscadorColor;
  template <typename T>
  static Tabla<T> Nueva(std::size_t n);

  Tabla<Lista> grandes_;
  Tabla<std::uint32_t> pequenas_;
};

}  // namespace imagiro
