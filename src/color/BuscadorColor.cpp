#include "color/BuscadorColor.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "color/Cuadrilla.hpp"

namespace imagiro {

namespace {

// Squared distances along one channel from v to the nearest and to the
// farthest level of [lo, hi].
int Cerca(int v, int lo, int hi) {
  const int d = v < lo ? lo - v : std::max(0, v - hi);
  return d * d;
}
int Lejos(int v, int lo, int hi) {
  const int d = std::max(std::abs(v - lo), std::abs(v - hi));
  return d * d;
}

int Canal(std::uint32_t c, int desplazamiento) { return static_cast<int>((c >> desplazamiento) & 0xff); }

constexpr int kGrandes = 16 * 16 * 16;

// Small cell i (0 to 63) of a large cell.
std::size_t Pequena(int grande, int i) {
  const int r = (grande >> 8) * 4 + (i >> 4), g = ((grande >> 4) & 15) * 4 + ((i >> 2) & 3);
  const int b = (grande & 15) * 4 + (i & 3);
  return static_cast<std::size_t>(r << 12 | g << 6 | b);
}

}  // namespace

std::vector<std::uint32_t> ColoresDe(std::span<const ColorRGB> paleta) {
  assert(!paleta.empty() && paleta.size() <= 256);
  std::vector<std::uint32_t> colores;
  for (std::size_t i = 0; i < paleta.size(); ++i) {
    const ColorRGB& p = paleta[i];
    colores.push_back(static_cast<std::uint32_t>(i) << 24 | std::uint32_t{p.r} << 16 | std::uint32_t{p.g} << 8 | p.b);
  }
  while (colores.size() % 4 != 0) colores.push_back(colores.back());
  return colores;
}

namespace {

// The squared distance of each colour to the region, and the least over the
// colours of the farthest: no colour nearer to the region than that
// can be the nearest in it.
int Distancias(std::span<const std::uint32_t> colores, const Region& region, std::array<int, 256>& cerca) {
  int limite = 1 << 30;
  for (std::size_t i = 0; i < colores.size(); ++i) {
    int lejos = 0;
    cerca[i] = 0;
    for (int k = 0; k < 3; ++k) {
      const int v = Canal(colores[i], 16 - 8 * k);
      cerca[i] += Cerca(v, region.menor[k], region.mayor[k]);
      lejos += Lejos(v, region.menor[k], region.mayor[k]);
    }
    limite = std::min(limite, lejos);
  }
  return limite;
}

}  // namespace

// A colour whose distance to the region is above the farthest distance of
// some other colour never is the nearest there. The colours are read before
// anything is appended.
std::uint32_t ElegirEnRegion(const std::uint32_t* de, std::uint32_t cuenta, const Region& region,
                             std::vector<std::uint32_t>& a) {
  std::array<std::uint32_t, 256> colores;
  std::copy(de, de + cuenta, colores.begin());
  std::array<int, 256> cerca;
  const int limite = Distancias(std::span(colores.data(), cuenta), region, cerca);
  std::uint32_t elegidos = 0;
  for (std::uint32_t i = 0; i < cuenta; ++i) {
    if (cerca[i] > limite) continue;
    a.push_back(colores[i]);
    ++elegidos;
  }
  while (a.size() % 4 != 0) a.push_back(a.back());
  return elegidos;
}

void CercanosEnRegion::Elegir(std::span<const std::uint32_t> colores, const Region& region) {
  std::array<int, 256> cerca;
  const int limite = Distancias(colores, region, cerca);
  std::array<std::uint64_t, 256> elegidos;  // distance << 32 | colour
  std::size_t n = 0;
  for (std::size_t i = 0; i < colores.size(); ++i) {
    if (cerca[i] <= limite) elegidos[n++] = std::uint64_t(cerca[i]) << 32 | colores[i];
  }
  std::sort(elegidos.begin(), elegidos.begin() + static_cast<std::ptrdiff_t>(n));
  lista_.clear();
  cerca_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    lista_.push_back(static_cast<std::uint32_t>(elegidos[i]));
    if (i % 4 == 0) cerca_.push_back(static_cast<int>(elegidos[i] >> 32));
  }
  while (lista_.size() % 4 != 0) lista_.push_back(lista_.back());
  grupos_ = AgruparColores(lista_);
}

// The list of the cell of side `lado` at (r, g, b).
BuscadorColor::Lista BuscadorColor::Elegir(const std::uint32_t* de, std::uint32_t cuenta, int r, int g, int b,
                                           int lado, std::vector<std::uint32_t>& a) {
  const Region region{{r, g, b}, {r + lado - 1, g + lado - 1, b + lado - 1}};
  const auto inicio = static_cast<std::uint32_t>(a.size());
  return {inicio, ElegirEnRegion(de, cuenta, region, a)};
}

BuscadorColor::Tabla BuscadorColor::NuevaTabla(std::size_t listas) {
  void* p = std::calloc(listas, sizeof(Lista));
  if (p == nullptr) throw std::bad_alloc();
  return Tabla(static_cast<Lista*>(p));
}

// The lists of large cells [desde, hasta) that hold a small cell used, and
// of those small cells, go in a vector of their own, with places counted
// from its start.
std::vector<std::uint32_t> BuscadorColor::PrepararGrandes(std::span<const std::uint32_t> usadas, int desde,
                                                          int hasta) {
  std::vector<std::uint32_t> propia;
  for (int grande = desde; grande < hasta; ++grande) {
    for (int i = 0; i < 64; ++i) {
      const std::size_t celda = Pequena(grande, i);
      if (usadas[celda] == 0) continue;
      if (grandes_[grande].cuenta == 0) {
        grandes_[grande] = Elegir(candidatos_.data(), colores_, (grande >> 8) * 16, ((grande >> 4) & 15) * 16,
                                  (grande & 15) * 16, 16, propia);
      }
      const Lista& arriba = grandes_[grande];
      const int r = static_cast<int>(celda >> 12) * 4, g = static_cast<int>((celda >> 6) & 63) * 4;
      const int b = static_cast<int>(celda & 63) * 4;
      pequenas_[celda] = arriba.cuenta <= kGrupo
                             ? arriba
                             : Elegir(propia.data() + arriba.inicio, arriba.cuenta, r, g, b, 4, propia);
    }
  }
  return propia;
}

// The palette goes in first, as the list of the whole cube. Threads take
// runs of large cells in turn; their lists are then moved after the
// palette, in the order of the cells.
BuscadorColor::BuscadorColor(std::span<const ColorRGB> paleta, std::span<const std::uint32_t> usadas,
                             Cuadrilla& cuadrilla)
    : colores_(static_cast<std::uint32_t>(paleta.size())),
      grandes_(NuevaTabla(kGrandes)),
      pequenas_(NuevaTabla(kCeldas)),
      candidatos_(ColoresDe(paleta)) {
  assert(usadas.size() == kCeldas);

  constexpr int kGrandesPorTrozo = 64;
  constexpr int kTrozos = kGrandes / kGrandesPorTrozo;
  std::vector<std::vector<std::uint32_t>> trozos(kTrozos);
  std::atomic<int> siguiente{0};
  cuadrilla.EnParalelo(cuadrilla.Hilos(), [&](int) {
    for (int t; (t = siguiente.fetch_add(1)) < kTrozos;) {
      trozos[static_cast<std::size_t>(t)] = PrepararGrandes(usadas, t * kGrandesPorTrozo, (t + 1) * kGrandesPorTrozo);
    }
  });
  for (int t = 0; t < kTrozos; ++t) {
    const std::vector<std::uint32_t>& trozo = trozos[static_cast<std::size_t>(t)];
    const auto base = static_cast<std::uint32_t>(candidatos_.size());
    candidatos_.insert(candidatos_.end(), trozo.begin(), trozo.end());
    for (int grande = t * kGrandesPorTrozo; grande < (t + 1) * kGrandesPorTrozo; ++grande) {
      if (grandes_[grande].cuenta == 0) continue;
      grandes_[grande].inicio += base;
      for (int i = 0; i < 64; ++i) {
        Lista& pequena = pequenas_[Pequena(grande, i)];
        if (pequena.cuenta != 0) pequena.inicio += base;
      }
    }
  }
  grupos_ = AgruparColores(candidatos_);
}

std::vector<GrupoColores> AgruparColores(std::span<const std::uint32_t> colores) {
  std::vector<GrupoColores> grupos(colores.size() / 4);
  for (std::size_t k = 0; k < grupos.size(); ++k) {
    for (std::size_t j = 0; j < 4; ++j) {
      const std::uint32_t c = colores[k * 4 + j];
      grupos[k].rojo_verde[2 * j] = static_cast<std::int16_t>(Canal(c, 16));
      grupos[k].rojo_verde[2 * j + 1] = static_cast<std::int16_t>(Canal(c, 8));
      grupos[k].azul_indice[j] = static_cast<std::int32_t>(c >> 24 << 16 | (c & 0xff));
    }
  }
  return grupos;
}

namespace {

// A colour asked for, compared with groups of four: the least of (squared
// distance << 8 | index) is the nearest colour with the lowest index.
#if defined(__SSE2__)
class Consulta {
 public:
  explicit Consulta(std::uint32_t color)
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
class Consulta {
 public:
  explicit Consulta(std::uint32_t color) : r_(Canal(color, 16)), g_(Canal(color, 8)), b_(Canal(color, 0)) {}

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

}  // namespace

std::uint32_t ClaveEnGrupos(const GrupoColores* p, const GrupoColores* fin, std::uint32_t color) {
  return Consulta(color).Clave(p, fin);
}

// A group no nearer to the region than the nearest distance found cannot
// hold a nearer colour; one as near may hold a lower index, so it is looked at.
std::uint8_t CercanosEnRegion::Cercano(std::uint32_t color) const {
  const Consulta consulta(color);
  std::uint32_t mejor = ~0u;
  for (std::size_t g = 0; g < grupos_.size() && static_cast<std::uint32_t>(cerca_[g]) <= mejor >> 8; ++g) {
    mejor = std::min(mejor, consulta.Clave(grupos_[g]));
  }
  return static_cast<std::uint8_t>(mejor);
}

}  // namespace imagiro
