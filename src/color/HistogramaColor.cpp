#include "color/HistogramaColor.hpp"

#include <algorithm>
#include <bit>

namespace imagiro {

namespace {
constexpr std::size_t kMinRanuras = std::size_t{1} << 12;
constexpr std::size_t kMaxRanuras = std::size_t{1} << 18;  // 2 MiB
constexpr std::size_t kMaxUsadas = kMaxRanuras / 2;
// Bits lost from which the cells count.
constexpr int kBitsEnCeldas = 2;
}  // namespace

HistogramaColor::HistogramaColor(const ImagenColor& imagen, std::int32_t desde, std::int32_t hasta) {
  Rehacer(kMinRanuras);
  for (std::int32_t y = desde; y < hasta; ++y) {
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
  Compactar();
}

EntradaColor& HistogramaColor::Ranura(std::uint32_t clave) {
  const std::size_t mascara = tabla_.size() - 1;
  std::size_t i = (clave * 2654435761u) >> desplazamiento_;
  while (tabla_[i].cuenta != 0 && tabla_[i].clave != clave) i = (i + 1) & mascara;
  return tabla_[i];
}

// The table stays at most half full: it doubles, and at its largest the
// colours lose a bit instead.
void HistogramaColor::Anadir(std::uint32_t color, std::uint32_t pixeles) {
  if (!celdas_.empty()) {
    AnadirEnCelda(color, pixeles);
    return;
  }
  EntradaColor* e = &Ranura(Clave(color));
  while (e->cuenta == 0 && usadas_ >= tabla_.size() / 2) {
    if (tabla_.size() < kMaxRanuras) {
      Rehacer(tabla_.size() * 2);
    } else {
      PerderBit();
      if (!celdas_.empty()) {
        AnadirEnCelda(color, pixeles);
        return;
      }
    }
    e = &Ranura(Clave(color));
  }
  if (e->cuenta == 0) {
    e->clave = Clave(color);
    ++usadas_;
  }
  e->cuenta += pixeles;
}

void HistogramaColor::PerderBit() {
  ++bits_perdidos_;
  const std::uint32_t canal = (0xffu << bits_perdidos_) & 0xff;
  const std::uint32_t medio = ((1u << bits_perdidos_) - 1) / 2;
  mascara_ = canal << 16 | canal << 8 | canal;
  centro_ = medio << 16 | medio << 8 | medio;
  if (!celdas_.empty()) {
    Plegar();
    return;
  }
  Rehacer(tabla_.size());
  if (bits_perdidos_ == kBitsEnCeldas) PasarACeldas();
}

// The colour's channels without the bits lost, side by side.
std::size_t HistogramaColor::Celda(std::uint32_t color) const {
  const int lado = 8 - bits_perdidos_;
  const std::uint32_t r = ((color >> 16) & 0xff) >> bits_perdidos_;
  const std::uint32_t g = ((color >> 8) & 0xff) >> bits_perdidos_;
  const std::uint32_t b = (color & 0xff) >> bits_perdidos_;
  return std::size_t{r} << (2 * lado) | std::size_t{g} << lado | b;
}

// The lowest colour of cell i of a table with `perdidos` bits lost.
std::uint32_t HistogramaColor::ColorDeCelda(std::size_t i, int perdidos) {
  const int lado = 8 - perdidos;
  const std::uint32_t canal = (1u << lado) - 1;
  const auto r = static_cast<std::uint32_t>(i >> (2 * lado)) & canal;
  const auto g = static_cast<std::uint32_t>(i >> lado) & canal;
  const auto b = static_cast<std::uint32_t>(i) & canal;
  return (r << 16 | g << 8 | b) << perdidos;
}

// The same rule as the hash table's: a new colour past the limit loses a bit.
void HistogramaColor::AnadirEnCelda(std::uint32_t color, std::uint32_t pixeles) {
  while (celdas_[Celda(color)] == 0 && usadas_ >= kMaxUsadas) PerderBit();
  std::uint32_t& c = celdas_[Celda(color)];
  if (c == 0) ++usadas_;
  c += pixeles;
}

void HistogramaColor::PasarACeldas() {
  Compactar();
  celdas_.assign(std::size_t{1} << (3 * (8 - bits_perdidos_)), 0);
  for (std::size_t i = 0; i < usadas_; ++i) celdas_[Celda(tabla_[i].clave)] += tabla_[i].cuenta;
  tabla_ = {};
}

// The cells of one bit more lost: each new cell adds up eight old ones.
void HistogramaColor::Plegar() {
  std::vector<std::uint32_t> antes(std::size_t{1} << (3 * (8 - bits_perdidos_)), 0);
  antes.swap(celdas_);
  usadas_ = 0;
  for (std::size_t i = 0; i < antes.size(); ++i) {
    if (antes[i] == 0) continue;
    std::uint32_t& c = celdas_[Celda(ColorDeCelda(i, bits_perdidos_ - 1))];
    if (c == 0) ++usadas_;
    c += antes[i];
  }
}

// A key masked with fewer bits dropped masks again to the key of its colour:
// the centre added lies within the bits dropped later.
void HistogramaColor::Fusionar(const HistogramaColor& otro) {
  // The entries were moved to the front: back to their slots first.
  if (celdas_.empty()) Rehacer(tabla_.size());
  while (bits_perdidos_ < otro.bits_perdidos_) PerderBit();
  for (std::size_t i = 0; i < otro.usadas_; ++i) Anadir(otro.tabla_[i].clave, otro.tabla_[i].cuenta);
  Compactar();
}

// Puts the entries into a table of `ranuras` slots under the current mask.
void HistogramaColor::Rehacer(std::size_t ranuras) {
  Compactar();
  const std::vector<EntradaColor> antes(tabla_.begin(), tabla_.begin() + static_cast<std::ptrdiff_t>(usadas_));
  tabla_.assign(ranuras, EntradaColor{});
  desplazamiento_ = 32 - std::countr_zero(ranuras);
  usadas_ = 0;
  for (const EntradaColor& a : antes) {
    const std::uint32_t clave = Clave(a.clave);
    EntradaColor& e = Ranura(clave);
    if (e.cuenta == 0) {
      e.clave = clave;
      ++usadas_;
    }
    e.cuenta += a.cuenta;
  }
}

// Moves the used slots to the front, keeping their order; or writes the
// cells used as entries, in the order of the cells.
void HistogramaColor::Compactar() {
  if (!celdas_.empty()) {
    tabla_.assign(usadas_, EntradaColor{});
    std::size_t n = 0;
    for (std::size_t i = 0; i < celdas_.size(); ++i) {
      if (celdas_[i] == 0) continue;
      tabla_[n++] = {Clave(ColorDeCelda(i, bits_perdidos_)), celdas_[i]};
    }
    return;
  }
  std::size_t n = 0;
  for (std::size_t i = 0; i < tabla_.size(); ++i) {
    if (tabla_[i].cuenta != 0) tabla_[n++] = tabla_[i];
  }
  std::fill(tabla_.begin() + static_cast<std::ptrdiff_t>(n), tabla_.end(), EntradaColor{});
}

}  // namespace imagiro
