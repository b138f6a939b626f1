// The colours of a true-colour picture with their pixel counts, in a table of
// bounded size. When the table fills, every colour loses its lowest bit per
// channel and equal ones merge; the channel sums keep the exact mean of each
// entry. Alpha is ignored.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pipeline/Imagen.hpp"

namespace imagiro {

struct EntradaColor {
  std::uint32_t clave = 0;   // 0xRRGGBB with the dropped bits cleared
  std::uint32_t cuenta = 0;  // pixels; 0 marks a free slot
  std::uint64_t suma[3] = {0, 0, 0};  // red, green and blue over those pixels

  int Canal(int c) const { return static_cast<int>((clave >> (16 - 8 * c)) & 0xff); }
  // Rounded mean of channel c.
  int Media(int c) const { return static_cast<int>((suma[c] + cuenta / 2) / cuenta); }
};

class HistogramaColor {
 public:
  explicit HistogramaColor(const ImagenColor& imagen);

  // Bits dropped per channel: 0 when every entry is one exact colour.
  int BitsPerdidos() const { return bits_perdidos_; }
  // The entries, in an order that depends only on the picture.
  std::span<EntradaColor> Entradas() { return {tabla_.data(), usadas_}; }

 private:
  void Anadir(std::uint32_t color, std::uint32_t pixeles);
  EntradaColor& Ranura(std::uint32_t clave);
  void PerderBit();
  void Compactar();

  std::vector<EntradaColor> tabla_;  // open addressing, a power of two in size
  int desplazamiento_ = 0;           // of the hash, 32 - log2(size)
  std::size_t usadas_ = 0;
  std::size_t limite_ = 0;           // entries before a bit is dropped
  int bits_perdidos_ = 0;
  std::uint32_t mascara_ = 0xffffff;
};

}  // namespace imagiro
