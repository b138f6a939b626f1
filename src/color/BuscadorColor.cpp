#include "color/BuscadorColor.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>
#include <new>

namespace imagiro {

namespace {

// Squared distances along one channel from v to the nearest and to the
// farthest level of [lo, lo + lado - 1].
int Cerca(int v, int lo, int lado) {
  const int d = v < lo ? lo - v : std::max(0, v - (lo + lado - 1));
  return d * d;
}
int Lejos(int v, int lo, int lado) {
  const int d = std::max(std::abs(v - lo), std::abs(v - (lo + lado - 1)));
  return d * d;
}

int Canal(std::uint32_t c, int desplazamiento) { return static_cast<int>((c >> desplazamiento) & 0xff); }

}  // namespace

// The palette goes in first, as the list of the whole cube.
BuscadorColor::BuscadorColor(std::span<const ColorRGB> paleta)
    : colores_(static_cast<std::uint32_t>(paleta.size())),
      grandes_(NuevaTabla(16 * 16 * 16)),
      pequenas_(NuevaTabla(64 * 64 * 64)) {
  assert(!paleta.empty() && paleta.size() <= 256);
  candidatos_.reserve(paleta.size() * 64);
  for (std::size_t i = 0; i < paleta.size(); ++i) {
    const ColorRGB& p = paleta[i];
    candidatos_.push_back(static_cast<std::uint32_t>(i) << 24 | std::uint32_t{p.r} << 16 |
                          std::uint32_t{p.g} << 8 | p.b);
  }
}

BuscadorColor::Tabla BuscadorColor::NuevaTabla(std::size_t listas) {
  void* p = std::calloc(listas, sizeof(Lista));
  if (p == nullptr) throw std::bad_alloc();
  return Tabla(static_cast<Lista*>(p));
}

// A colour whose distance to the cell is above the farthest distance of some
// other colour can never be the nearest anywhere in the cell.
BuscadorColor::Lista BuscadorColor::Elegir(std::uint32_t desde, std::uint32_t cuenta, int r, int g, int b,
                                           int lado) {
  std::array<int, 256> cerca;
  int limite = 1 << 30;
  for (std::uint32_t i = 0; i < cuenta; ++i) {
    const std::uint32_t c = candidatos_[desde + i];
    cerca[i] = Cerca(Canal(c, 16), r, lado) + Cerca(Canal(c, 8), g, lado) + Cerca(Canal(c, 0), b, lado);
    limite = std::min(limite, Lejos(Canal(c, 16), r, lado) + Lejos(Canal(c, 8), g, lado) +
                                  Lejos(Canal(c, 0), b, lado));
  }
  Lista lista{static_cast<std::uint32_t>(candidatos_.size()), 0};
  for (std::uint32_t i = 0; i < cuenta; ++i) {
    if (cerca[i] > limite) continue;
    candidatos_.push_back(candidatos_[desde + i]);
    ++lista.cuenta;
  }
  return lista;
}

void BuscadorColor::PrepararGrande(int celda) {
  grandes_[celda] = Elegir(0, colores_, (celda >> 8) * 16, ((celda >> 4) & 15) * 16, (celda & 15) * 16, 16);
}

void BuscadorColor::PrepararPequena(int celda) {
  const int r = celda >> 12, g = (celda >> 6) & 63, b = celda & 63;
  const int grande = (r >> 2) << 8 | (g >> 2) << 4 | (b >> 2);
  if (grandes_[grande].cuenta == 0) PrepararGrande(grande);
  const Lista& arriba = grandes_[grande];
  pequenas_[celda] = arriba.cuenta <= 4 ? arriba : Elegir(arriba.inicio, arriba.cuenta, r * 4, g * 4, b * 4, 4);
}

}  // namespace imagiro
