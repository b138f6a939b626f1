// The colours of a true-colour picture with their pixel counts. While more
// than 2^17 colours differ, every colour loses its lowest bit per channel and
// equal ones merge: an entry then stands for the centre of the colours it
// holds. Alpha is ignored. The entries, and how many bits were dropped,
// depend only on the colours of the picture, not on how its rows are shared
// among threads.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "imagen/Imagen.hpp"

namespace imagiro {

class Cuadrilla;

struct EntradaColor {
  std::uint32_t clave = 0;   // 0xRRGGBB
  std::uint32_t cuenta = 0;  // pixels

  // Channel c: 0 red, 1 green, 2 blue.
  int Canal(int c) const { return static_cast<int>((clave >> (16 - 8 * c)) & 0xff); }
};

class HistogramaColor {
 public:
  // Rows are counted in trozos by the threads of `cuadrilla`, each thread in
  // tables of its own.
  HistogramaColor(const ImagenColor& imagen, Cuadrilla& cuadrilla);

  // Bits dropped per channel: 0 when every entry is one exact colour.
  int BitsPerdidos() const { return bits_perdidos_; }
  // The entries, by RGB value.
  std::span<EntradaColor> Entradas() { return entradas_; }
  // Pixels of each cell of 4 levels a side, at (r >> 2) << 12 | (g >> 2) << 6 | b >> 2.
  std::span<const std::uint32_t> PixelesPorCelda() const { return celdas_; }

 private:
  void ContarPocos(const ImagenColor& imagen);

  std::span<EntradaColor> entradas_;  // in lista_ or in tablas_
  std::vector<EntradaColor> lista_;
  int bits_perdidos_ = 0;
  // The tables counted in, the cells among them, freed once the threads
  // have ended.
  detalle::Bloque tablas_;
  std::span<std::uint32_t> celdas_;
};

}  // namespace imagiro
