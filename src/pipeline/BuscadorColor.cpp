#include "pipeline/BuscadorColor.hpp"

#include <algorithm>
#include <cassert>

namespace imagiro {

namespace {
constexpr int kCeldas = 32 * 32 * 32;
constexpr int kLadoCelda = 8;

// Squared distances from v to the nearest and to the farthest point of
// [lo, lo + kLadoCelda - 1].
int Cerca(int v, int lo) {
  const int d = v < lo ? lo - v : std::max(0, v - (lo + kLadoCelda - 1));
  return d * d;
}
int Lejos(int v, int lo) {
  const int d = std::max(std::abs(v - lo), std::abs(v - (lo + kLadoCelda - 1)));
  return d * d;
}
}  // namespace

BuscadorColor::BuscadorColor(std::span<const ColorRGB> paleta)
    : paleta_(paleta.begin(), paleta.end()), inicio_(kCeldas, kSinHacer), cuenta_(kCeldas, 0) {
  assert(!paleta_.empty() && paleta_.size() <= 256);
}

// A colour whose distance to the cell is above the farthest distance of some
// other colour can never be the nearest anywhere in the cell.
void BuscadorColor::Preparar(int celda) {
  const int lr = (celda >> 10) * kLadoCelda;
  const int lg = ((celda >> 5) & 31) * kLadoCelda;
  const int lb = (celda & 31) * kLadoCelda;
  int cerca[256];
  int limite = 1 << 30;
  for (std::size_t i = 0; i < paleta_.size(); ++i) {
    const ColorRGB& p = paleta_[i];
    cerca[i] = Cerca(p.r, lr) + Cerca(p.g, lg) + Cerca(p.b, lb);
    limite = std::min(limite, Lejos(p.r, lr) + Lejos(p.g, lg) + Lejos(p.b, lb));
  }
  inicio_[celda] = static_cast<std::uint32_t>(candidatos_.size());
  for (std::size_t i = 0; i < paleta_.size(); ++i) {
    if (cerca[i] > limite) continue;
    const ColorRGB& p = paleta_[i];
    candidatos_.push_back(static_cast<std::uint32_t>(i) << 24 | std::uint32_t{p.r} << 16 |
                          std::uint32_t{p.g} << 8 | p.b);
  }
  cuenta_[celda] = static_cast<std::uint16_t>(candidatos_.size() - inicio_[celda]);
}

}  // namespace imagiro
