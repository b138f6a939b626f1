// The colours of a true-colour picture with their pixel counts, in a hash
// table that grows to at most 2 MiB. When that fills, every colour loses its
// lowest bit per channel and equal ones merge: an entry then stands for the
// centre of the colours it holds. From two bits lost on, the counts go in a
// table with a cell for every colour left (1 MiB at most) instead. Alpha is ignored. The entries, and how many
// bits were dropped, depend only on the colours counted, not on their order:
// histograms of parts of a picture merge into the histogram of the whole.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "imagen/Imagen.hpp"

namespace imagiro {

struct EntradaColor {
  std::uint32_t clave = 0;   // 0xRRGGBB
  std::uint32_t cuenta = 0;  // pixels; 0 marks a free slot

  // Channel c: 0 red, 1 green, 2 blue.
  int Canal(int c) const { return static_cast<int>((clave >> (16 - 8 * c)) & 0xff); }
};

class HistogramaColor {
 public:
  explicit HistogramaColor(const ImagenColor& imagen) : HistogramaColor(imagen, 0, imagen.Alto()) {}
  // Rows desde to hasta - 1.
  HistogramaColor(const ImagenColor& imagen, std::int32_t desde, std::int32_t hasta);

  // Adds the colours that `otro` counted.
  void Fusionar(const HistogramaColor& otro);

  // Bits dropped per channel: 0 when every entry is one exact colour.
  int BitsPerdidos() const { return bits_perdidos_; }
  // The entries, in an order that depends only on the picture.
  std::span<EntradaColor> Entradas() { return {tabla_.data(), usadas_}; }

 private:
  void Anadir(std::uint32_t color, std::uint32_t pixeles);
  void PerderBit();
  std::uint32_t Clave(std::uint32_t color) const { return (color & mascara_) | centro_; }
  EntradaColor& Ranura(std::uint32_t clave);
  void Rehacer(std::size_t ranuras);
  void Compactar();
  std::size_t Celda(std::uint32_t color) const;
  static std::uint32_t ColorDeCelda(std::size_t i, int perdidos);
  void AnadirEnCelda(std::uint32_t color, std::uint32_t pixeles);
  void PasarACeldas();
  void Plegar();

  std::vector<EntradaColor> tabla_;  // open addressing, a power of two in size
  int desplazamiento_ = 0;           // of the hash: 32 - log2(size)
  std::size_t usadas_ = 0;
  int bits_perdidos_ = 0;
  std::uint32_t mascara_ = 0xffffff;
  std::uint32_t centro_ = 0;  // added to a masked colour: the middle of the dropped bits
  std::vector<std::uint32_t> celdas_;  // counts by colour left; empty while the hash table counts
};

}  // namespace imagiro
