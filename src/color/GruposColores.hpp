// Palette colours laid out four at a time, and the search of the nearest
// among them, four at once with SSE2 where the processor has it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imagen/Imagen.hpp"

namespace imagiro {

// Colours (index << 24 | 0xRRGGBB) laid out four at a time for a search of
// the four at once: red and green side by side, then blue with the index
// above it.
struct alignas(16) GrupoColores {
  std::int16_t rojo_verde[8];
  std::int32_t azul_indice[4];
};

// The palette as index << 24 | 0xRRGGBB, its last colour repeated up to a
// whole group of 4. 1 to 256 colours.
std::vector<std::uint32_t> ColoresDe(std::span<const ColorRGB> paleta);

// Lays `colores`, a multiple of 4 of them, out in groups from `grupos` on.
void AgruparColores(std::span<const std::uint32_t> colores, GrupoColores* grupos);

// A colour asked for, compared with groups of four: the least of (squared
// distance << 8 | index) is the nearest colour with the lowest index.
#if defined(__SSE2__)
class ConsultaGrupos {
 public:
  explicit ConsultaGrupos(std::uint32_t color)
      : rojo_verde_(_mm_set1_epi32(static_cast<int>((color >> 8 & 0xff) << 16 | (color >> 16 & 0xff)))),
        azul_(_mm_set1_epi32(static_cast<int>(color & 0xff))) {}

  // The keys of a group's four colours.
  __m128i Claves(const GrupoColores& g) const {
    const __m128i d1 = _mm_sub_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(g.rojo_verde)), rojo_verde_);
    const __m128i ai = _mm_load_si128(reinterpret_cast<const __m128i*>(g.azul_indice));
    const __m128i d2 = _mm_and_si128(_mm_sub_epi32(ai, azul_), _mm_set1_epi32(0xffff));
    const __m128i d = _mm_add_epi32(_mm_madd_epi16(d1, d1), _mm_madd_epi16(d2, d2));
    return _mm_or_si128(_mm_slli_epi32(d, 8), _mm_srli_epi32(ai, 16));
  }
  static __m128i Menor(__m128i x, __m128i y) {
    const __m128i m = _mm_cmplt_epi32(x, y);
    return _mm_or_si128(_mm_and_si128(m, x), _mm_andnot_si128(m, y));
  }
  static std::uint32_t Minimo(__m128i m) {
    m = Menor(_mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)), m);
    m = Menor(_mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)), m);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(m));
  }
  std::uint32_t Clave(const GrupoColores& g) const { return Minimo(Claves(g)); }
  std::uint32_t Clave(const GrupoColores* p, const GrupoColores* fin) const {
    __m128i mejor = _mm_set1_epi32(0x7fffffff);
    for (; p != fin; ++p) mejor = Menor(Claves(*p), mejor);
    return Minimo(mejor);
  }

 private:
  __m128i rojo_verde_;
  __m128i azul_;
};
#else
class ConsultaGrupos {
 public:
  explicit ConsultaGrupos(std::uint32_t color) : r_(static_cast<int>(color >> 16 & 0xff)), g_(static_cast<int>(color >> 8 & 0xff)), b_(static_cast<int>(color & 0xff)) {}

  std::uint32_t Clave(const GrupoColores& g) const {
    std::uint32_t mejor = ~0u;
    for (int j = 0; j < 4; ++j) {
      const int dr = r_ - g.rojo_verde[2 * j], dg = g_ - g.rojo_verde[2 * j + 1];
      const int db = b_ - (g.azul_indice[j] & 0xffff);
      const auto d = static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
      mejor = std::min(mejor, d << 8 | static_cast<std::uint32_t>(g.azul_indice[j]) >> 16);
    }
    return mejor;
  }
  std::uint32_t Clave(const GrupoColores* p, const GrupoColores* fin) const {
    std::uint32_t mejor = ~0u;
    for (; p != fin; ++p) mejor = std::min(mejor, Clave(*p));
    return mejor;
  }

 private:
  int r_, g_, b_;
};
#endif

// The least of (squared distance << 8 | index) over the groups [p, fin)
// for a colour (0xRRGGBB): its low byte is the nearest colour, the lowest
// index on a tie.
inline std::uint32_t ClaveEnGrupos(const GrupoColores* p, const GrupoColores* fin, std::uint32_t color) {
  return ConsultaGrupos(color).Clave(p, fin);
}

inline std::uint8_t CercanoEnGrupos(const GrupoColores* p, const GrupoColores* fin, std::uint32_t color) {
  return static_cast<std::uint8_t>(ClaveEnGrupos(p, fin, color));
}

}  // namespace imagiro
