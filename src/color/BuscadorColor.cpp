#include "color/BuscadorColor.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <cstdlib>
#include <new>

#include "runtime/Cuadrilla.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Appends to `a` those of the `cuenta` colours at `de` (index << 24 |
// 0xRRGGBB) that can be nearest somewhere in `region`, then copies of the
// last up to a whole group of 4; gives how many there were before the
// copies. A colour whose distance to the region is above the farthest
// distance of some other colour never is the nearest there. `de` may lie in
// `a`: the colours are read before anything is appended.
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

}  // namespace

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
  grupos_.resize(lista_.size() / 4);
  AgruparColores(lista_, grupos_.data());
}

// The list of the cell of side `lado` at (r, g, b).
BuscadorColor::Lista BuscadorColor::Elegir(const std::uint32_t* de, std::uint32_t cuenta, int r, int g, int b,
                                           int lado, std::vector<std::uint32_t>& a) {
  const Region region{{r, g, b}, {r + lado - 1, g + lado - 1, b + lado - 1}};
  const auto inicio = static_cast<std::uint32_t>(a.size());
  return {inicio, ElegirEnRegion(de, cuenta, region, a)};
}

template <typename T>
BuscadorColor::Tabla<T> BuscadorColor::Tablas::Nueva(std::size_t n) {
  void* p = std::calloc(n, sizeof(T));
  if (p == nullptr) throw std::bad_alloc();
  return Tabla<T>(static_cast<T*>(p));
}

BuscadorColor::Tablas::Tablas(Cuadrilla& cuadrilla)
    : grandes_(Nueva<Lista>(kGrandes)), pequenas_(Nueva<std::uint32_t>(kCeldas)) {
  cuadrilla.Encargar([grandes = grandes_.get(), pequenas = pequenas_.get()] {
    TocarPaginas(grandes, kGrandes * sizeof(Lista));
    TocarPaginas(pequenas, kCeldas * sizeof(std::uint32_t));
  });
}

// A small cell's list in 4 bytes: its indices, or its colours put at the
// end of `largas`, whose places count from the run's start.
std::uint32_t BuscadorColor::Empaquetar(std::span<const std::uint32_t> lista, std::vector<std::uint32_t>& largas) {
  if (lista.size() <= kCorta) {
    std::array<std::uint32_t, kCorta> indices{};
    for (std::size_t k = 0; k < kCorta; ++k) indices[k] = lista[std::min(k, lista.size() - 1)] >> 24;
    std::sort(indices.begin(), indices.end());
    return indices[0] | indices[1] << 8 | indices[2] << 16 | indices[3] << 24;
  }
  const auto inicio = static_cast<std::uint32_t>(largas.size() / kGrupo);
  largas.insert(largas.end(), lista.begin(), lista.end());
  while (largas.size() % kGrupo != 0) largas.push_back(largas.back());
  const auto mas = static_cast<std::uint32_t>((lista.size() + kGrupo - 1) / kGrupo - 1);
  return Larga(inicio | mas << kMasDesde);
}

// The lists of the small cells used in large cells [desde, hasta), from
// those of the large cells around them. The longer ones go in the vector
// given back.
std::vector<std::uint32_t> BuscadorColor::PrepararGrandes(std::span<const std::uint32_t> colores,
                                                          std::span<const std::uint32_t> usadas, int desde,
                                                          int hasta) {
  std::vector<std::uint32_t> de_grandes;
  std::vector<std::uint32_t> de_pequena;
  std::vector<std::uint32_t> largas;
  for (int grande = desde; grande < hasta; ++grande) {
    for (int i = 0; i < 64; ++i) {
      const std::size_t celda = Pequena(grande, i);
      if (usadas[celda] == 0) continue;
      if (grandes_[grande].cuenta == 0) {
        grandes_[grande] = Elegir(colores.data(), static_cast<std::uint32_t>(colores.size()), (grande >> 8) * 16,
                                  ((grande >> 4) & 15) * 16, (grande & 15) * 16, 16, de_grandes);
      }
      const Lista& arriba = grandes_[grande];
      const std::uint32_t* suya = de_grandes.data() + arriba.inicio;
      if (arriba.cuenta <= kGrupo) {
        pequenas_[celda] = Empaquetar(std::span(suya, arriba.cuenta), largas);
        continue;
      }
      const int r = static_cast<int>(celda >> 12) * 4, g = static_cast<int>((celda >> 6) & 63) * 4;
      const int b = static_cast<int>(celda & 63) * 4;
      de_pequena.clear();
      const Lista lista = Elegir(suya, arriba.cuenta, r, g, b, 4, de_pequena);
      pequenas_[celda] = Empaquetar(std::span(de_pequena.data(), lista.cuenta), largas);
    }
  }
  return largas;
}

// Threads take runs of large cells in turn, each run's longer lists in a
// vector of their own. Then, in a second turn, each run's longer lists are
// laid out in groups in the order of the cells, and its places moved to match.
BuscadorColor::BuscadorColor(std::span<const ColorRGB> paleta, std::span<const std::uint32_t> usadas,
                             Cuadrilla& cuadrilla, Tablas tablas)
    : grandes_(std::move(tablas.grandes_)), pequenas_(std::move(tablas.pequenas_)) {
  assert(usadas.size() == kCeldas);
  cuadrilla.Cumplir();  // the tables' pages, if no turn has made them yet
  const std::vector<std::uint32_t> colores = ColoresDe(paleta);
  for (std::size_t i = 0; i < paleta.size(); ++i) paleta_[i] = colores[i] & 0xffffff;
  constexpr int kGrandesPorTrozo = 8;
  constexpr int kTrozos = kGrandes / kGrandesPorTrozo;
  std::vector<std::vector<std::uint32_t>> trozos(kTrozos);
  cuadrilla.PorTrozos(kTrozos, [&](std::size_t t, int) {
    const int desde = static_cast<int>(t) * kGrandesPorTrozo;
    trozos[t] = PrepararGrandes(colores, usadas, desde, desde + kGrandesPorTrozo);
  });
  std::vector<std::uint32_t> base(kTrozos + 1, 0);
  for (std::size_t t = 0; t < kTrozos; ++t) base[t + 1] = base[t] + static_cast<std::uint32_t>(trozos[t].size());
  assert(base[kTrozos] / kGrupo <= kPrimerGrupo + 1);
  grupos_.reset(new GrupoColores[base[kTrozos] / kGrupo]);
  cuadrilla.PorTrozos(kTrozos, [&](std::size_t t, int) {
    AgruparColores(trozos[t], grupos_.get() + base[t] / kGrupo);
    const int desde = static_cast<int>(t) * kGrandesPorTrozo;
    for (int grande = desde; grande < desde + kGrandesPorTrozo; ++grande) {
      if (grandes_[grande].cuenta == 0) continue;
      for (int i = 0; i < 64; ++i) {
        const std::size_t celda = Pequena(grande, i);
        std::uint32_t& lista = pequenas_[celda];
        if (usadas[celda] != 0 && EsLarga(lista)) lista = Larga(GruposDe(lista) + base[t] / kGrupo);
      }
    }
  });
}

#if defined(__x86_64__)
namespace {
bool ConAVX2() {
  static const bool si = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return si;
}

// Celda of eight colours.
__attribute__((target("avx2"), always_inline)) inline __m256i Celdas(__m256i c) {
  const __m256i seis = _mm256_set1_epi32(0x3f);
  return _mm256_or_si256(
      _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(_mm256_srli_epi32(c, 18), seis), 12),
                      _mm256_slli_epi32(_mm256_and_si256(_mm256_srli_epi32(c, 10), seis), 6)),
      _mm256_and_si256(_mm256_srli_epi32(c, 2), seis));
}
}  // namespace

// Eight pixels at a time: their lists gathered, and for those that are short
// the keys of their four colours. The pixels of a longer list take the
// search of one colour.
__attribute__((target("avx2"))) void BuscadorColor::MapearFilaAVX2(const std::uint32_t* origen, std::uint8_t* destino,
                                                                   std::int32_t ancho) const {
  const __m256i rgb = _mm256_set1_epi32(0xffffff);
  const __m256i ocho = _mm256_set1_epi32(0xff);
  const __m256i rojo_azul = _mm256_set1_epi32(0x00ff00ff);
  const __m256i dieciseis = _mm256_set1_epi32(0xffff);
  const __m256i bajos = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                         0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const auto* tabla = reinterpret_cast<const int*>(pequenas_.get());
  const auto* colores = reinterpret_cast<const int*>(paleta_.data());
  std::int32_t x = 0;
  for (; x + 8 <= ancho; x += 8) {
    const __m256i c = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(origen + x)), rgb);
    const __m256i lista = _mm256_i32gather_epi32(tabla, Celdas(c), 4);
    const __m256i c_rb = _mm256_and_si256(c, rojo_azul);
    const __m256i c_g = _mm256_and_si256(_mm256_srli_epi32(c, 8), ocho);
    __m256i mejor = _mm256_set1_epi32(-1);
    for (int k = 0; k < static_cast<int>(kCorta); ++k) {
      const __m256i i = _mm256_and_si256(_mm256_srli_epi32(lista, 8 * k), ocho);
      const __m256i p = _mm256_i32gather_epi32(colores, i, 4);
      const __m256i d1 = _mm256_sub_epi16(_mm256_and_si256(p, rojo_azul), c_rb);
      const __m256i d2 =
          _mm256_and_si256(_mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(p, 8), ocho), c_g), dieciseis);
      const __m256i d = _mm256_add_epi32(_mm256_madd_epi16(d1, d1), _mm256_madd_epi16(d2, d2));
      mejor = _mm256_min_epu32(mejor, _mm256_or_si256(_mm256_slli_epi32(d, 8), i));
    }
    const __m256i b = _mm256_shuffle_epi8(mejor, bajos);
    const auto lo = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(b)));
    const auto hi = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(b, 1)));
    const std::uint64_t ocho_indices = std::uint64_t{hi} << 32 | lo;
    std::memcpy(destino + x, &ocho_indices, sizeof ocho_indices);
    const __m256i larga =
        _mm256_cmpgt_epi32(_mm256_and_si256(lista, ocho), _mm256_and_si256(_mm256_srli_epi32(lista, 8), ocho));
    for (auto m = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(larga))); m != 0; m &= m - 1) {
      const int j = std::countr_zero(m);
      destino[x + j] = Cercano(origen[x + j] & 0xffffff);
    }
  }
  for (; x < ancho; ++x) destino[x] = Cercano(origen[x] & 0xffffff);
}
#endif

void BuscadorColor::MapearFila(const std::uint32_t* origen, std::uint8_t* destino, std::int32_t ancho) const {
#if defined(__x86_64__)
  if (ConAVX2()) return MapearFilaAVX2(origen, destino, ancho);
#endif
  imagiro::MapearFila(origen, destino, ancho, [this](std::uint32_t c) { return Cercano(c); });
}

// A group no nearer to the region than the nearest distance found cannot
// hold a nearer colour; one as near may hold a lower index, so it is looked at.
std::uint8_t CercanosEnRegion::Cercano(std::uint32_t color) const {
  const ConsultaGrupos consulta(color);
  std::uint32_t mejor = ~0u;
  for (std::size_t g = 0; g < grupos_.size() && static_cast<std::uint32_t>(cerca_[g]) <= mejor >> 8; ++g) {
    mejor = std::min(mejor, consulta.Clave(grupos_[g]));
  }
  return static_cast<std::uint8_t>(mejor);
}

}  // namespace imagiro
