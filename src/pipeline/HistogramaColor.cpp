/*
 * Counts a picture's colours in a hash table with linear probing. The constructor sizes the table,
 * feeds it each row as runs of equal colour through Anadir, and finally packs the entries at the
 * front for Entradas. When a new colour finds the table at its limit, PerderBit coarsens the keys
 * and rebuilds it.
 */
#include "pipeline/HistogramaColor.hpp"

#include <algorithm>
#include <bit>

namespace imagiro {

namespace {
// 16 MiB of slots at most, three quarters of them usable.
constexpr std::size_t kMaxRanuras = std::size_t{1} << 19;
constexpr std::size_t kMinRanuras = 1024;
}  // namespace

HistogramaColor::HistogramaColor(const ImagenColor& imagen) {
  const auto pixeles = static_cast<std::size_t>(imagen.Ancho()) * static_cast<std::size_t>(imagen.Alto());
  // Room for every pixel a different colour when the picture is small.
  const std::size_t ranuras = std::clamp(std::bit_ceil(pixeles * 2), kMinRanuras, kMaxRanuras);
  tabla_.resize(ranuras);
  // The hash keeps its top log2(ranuras) bits: 10000 pixels ask for 20000 slots, get 32768, and so
  // shift by 17 with a limit of 24576 entries.
  desplazamiento_ = 32 - std::countr_zero(ranuras);
  limite_ = ranuras / 2 + ranuras / 4;

  for (std::int32_t y = 0; y < imagen.Alto(); ++y) {
    const std::uint32_t* fila = imagen.Fila(y);
    std::int32_t x = 0;
    while (x < imagen.Ancho()) {
      const std::uint32_t color = fila[x] & 0xffffff;
      std::int32_t fin = x + 1;
      while (fin < imagen.Ancho() && (fila[fin] & 0xffffff) == color) ++fin;
      Anadir(color, static_cast<std::uint32_t>(fin - x));
      x = fin;
    }
  }
  // Packing breaks the probe sequences, so no colour can be added after this.
  Compactar();
}

EntradaColor& HistogramaColor::Ranura(std::uint32_t clave) {
  const std::size_t mascara = tabla_.size() - 1;
  // The probe stops only at the key or at a free slot; the quarter of the table that limite_ keeps
  // free guarantees an end.
  std::size_t i = (clave * 2654435761u) >> desplazamiento_;
  while (tabla_[i].cuenta != 0 && tabla_[i].clave != clave) i = (i + 1) & mascara;
  return tabla_[i];
}

void HistogramaColor::Anadir(std::uint32_t color, std::uint32_t pixeles) {
  EntradaColor* e = &Ranura(color & mascara_);
  // Only a new key needs room. One lost bit may merge too little, so this repeats, and the slot is
  // looked up again because the rebuild moves entries.
  while (e->cuenta == 0 && usadas_ == limite_) {
    PerderBit();
    e = &Ranura(color & mascara_);
  }
  if (e->cuenta == 0) {
    e->clave = color & mascara_;
    ++usadas_;
  }
  e->cuenta += pixeles;
  e->suma[0] += std::uint64_t{(color >> 16) & 0xff} * pixeles;
  e->suma[1] += std::uint64_t{(color >> 8) & 0xff} * pixeles;
  e->suma[2] += std::uint64_t{color & 0xff} * pixeles;
}

void HistogramaColor::PerderBit() {
  ++bits_perdidos_;
  // One lost bit leaves 0xfe per channel, two leave 0xfc.
  const std::uint32_t canal = (0xffu << bits_perdidos_) & 0xff;
  mascara_ = (canal << 16) | (canal << 8) | canal;
  Compactar();
  // The new mask changes the keys and so their slots, hence the copy and the reinsertion.
  std::vector<EntradaColor> antes(tabla_.begin(), tabla_.begin() + static_cast<std::ptrdiff_t>(usadas_));
  std::fill(tabla_.begin(), tabla_.end(), EntradaColor{});
  usadas_ = 0;
  for (const EntradaColor& a : antes) {
    EntradaColor& e = Ranura(a.clave & mascara_);
    if (e.cuenta == 0) {
      e.clave = a.clave & mascara_;
      ++usadas_;
    }
    e.cuenta += a.cuenta;
    for (int c = 0; c < 3; ++c) e.suma[c] += a.suma[c];
  }
}

// Moves the used slots to the front, keeping their order.
void HistogramaColor::Compactar() {
  std::size_t n = 0;
  for (std::size_t i = 0; i < tabla_.size(); ++i) {
    if (tabla_[i].cuenta != 0) tabla_[n++] = tabla_[i];
  }
  std::fill(tabla_.begin() + static_cast<std::ptrdiff_t>(n), tabla_.end(), EntradaColor{});
}

}  // namespace imagiro
