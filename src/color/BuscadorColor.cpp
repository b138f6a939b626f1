#include "color/BuscadorColor.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>
#include <new>

#include "runtime/Cuadrilla.hpp"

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

// Its pages are made here, on one thread: the crew that fills the table then
// finds them, where faulting them side by side would have every thread wait
// for the same page table. The writes are volatile, or calloc's zeroes would
// let the compiler drop them.
template <typename T>
BuscadorColor::Tabla<T> BuscadorColor::NuevaTabla(std::size_t n) {
  void* p = std::calloc(n, sizeof(T));
  if (p == nullptr) throw std::bad_alloc();
  auto* bytes = static_cast<volatile std::uint8_t*>(p);
  for (std::size_t i = 0; i < n * sizeof(T); i += 4096) bytes[i] = 0;
  return Tabla<T>(static_cast<T*>(p));
}

// A list of `colores`, in its run's places, in 4 bytes.
std::uint32_t BuscadorColor::Empaquetar(const Lista& lista, const std::vector<std::uint32_t>& colores) {
  if (lista.cuenta == 1) return kUnica | colores[lista.inicio] >> 24;
  return lista.inicio / kGrupo | ((lista.cuenta + kGrupo - 1) / kGrupo - 1) << kGruposDesde;
}

// The lists of large cells [desde, hasta) that hold a small cell used, and
// of those small cells, go in a vector of their own, with places counted
// from its start.
std::vector<std::uint32_t> BuscadorColor::PrepararGrandes(std::span<const std::uint32_t> colores,
                                                          std::span<const std::uint32_t> usadas, int desde,
                                                          int hasta) {
  std::vector<std::uint32_t> propia;
  for (int grande = desde; grande < hasta; ++grande) {
    for (int i = 0; i < 64; ++i) {
      const std::size_t celda = Pequena(grande, i);
      if (usadas[celda] == 0) continue;
      if (grandes_[grande].cuenta == 0) {
        grandes_[grande] = Elegir(colores.data(), static_cast<std::uint32_t>(colores.size()), (grande >> 8) * 16,
                                  ((grande >> 4) & 15) * 16, (grande & 15) * 16, 16, propia);
      }
      const Lista& arriba = grandes_[grande];
      const int r = static_cast<int>(celda >> 12) * 4, g = static_cast<int>((celda >> 6) & 63) * 4;
      const int b = static_cast<int>(celda & 63) * 4;
      pequenas_[celda] = Empaquetar(
          arriba.cuenta <= kGrupo ? arriba : Elegir(propia.data() + arriba.inicio, arriba.cuenta, r, g, b, 4, propia),
          propia);
    }
  }
  return propia;
}

// Threads take runs of large cells in turn, each run's lists in a vector of
// its own. Then, in a second turn, each run's lists are laid out in groups
// in the order of the cells, and its places moved to match.
BuscadorColor::BuscadorColor(std::span<const ColorRGB> paleta, std::span<const std::uint32_t> usadas,
                             Cuadrilla& cuadrilla)
    : grandes_(NuevaTabla<Lista>(kGrandes)), pequenas_(NuevaTabla<std::uint32_t>(kCeldas)) {
  assert(usadas.size() == kCeldas);
  const std::vector<std::uint32_t> colores = ColoresDe(paleta);
  constexpr int kGrandesPorTrozo = 8;
  constexpr int kTrozos = kGrandes / kGrandesPorTrozo;
  std::vector<std::vector<std::uint32_t>> trozos(kTrozos);
  cuadrilla.PorTrozos(kTrozos, [&](std::size_t t, int) {
    const int desde = static_cast<int>(t) * kGrandesPorTrozo;
    trozos[t] = PrepararGrandes(colores, usadas, desde, desde + kGrandesPorTrozo);
  });
  std::vector<std::uint32_t> base(kTrozos + 1, 0);
  for (std::size_t t = 0; t < kTrozos; ++t) base[t + 1] = base[t] + static_cast<std::uint32_t>(trozos[t].size());
  assert(base[kTrozos] / kGrupo <= kPrimerGrupo);
  grupos_.reset(new GrupoColores[base[kTrozos] / kGrupo]);
  cuadrilla.PorTrozos(kTrozos, [&](std::size_t t, int) {
    AgruparColores(trozos[t], grupos_.get() + base[t] / kGrupo);
    const int desde = static_cast<int>(t) * kGrandesPorTrozo;
    for (int grande = desde; grande < desde + kGrandesPorTrozo; ++grande) {
      if (grandes_[grande].cuenta == 0) continue;
      for (int i = 0; i < 64; ++i) {
        const std::size_t celda = Pequena(grande, i);
        if (usadas[celda] != 0 && (pequenas_[celda] & kUnica) == 0) pequenas_[celda] += base[t] / kGrupo;
      }
    }
  });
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
