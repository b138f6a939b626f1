/*
 * Converts a picture, indexed or true-colour, into packed three-byte rows, reusing one buffer for
 * each row asked for.
 */
#include "cli/FilasRGB.hpp"

#include "runtime/Errores.hpp"

namespace imagiro {

// The pointers refer into `imagen`, which must outlive this object. The check has to come before
// the resize, because Ancho() reads through color_ when there is no indexed bitmap.
FilasRGB::FilasRGB(const ImagenMostrada& imagen)
    : indexada_(std::get_if<Bitmap>(&imagen)), color_(std::get_if<ImagenColor>(&imagen)) {
  if (indexada_ == nullptr && color_ == nullptr) throw EImagenNoValida("No hay imagen que guardar");
  fila_.resize(static_cast<std::size_t>(Ancho()) * 3);
}

const std::uint8_t* FilasRGB::Fila(std::int32_t y) {
  std::uint8_t* p = fila_.data();
  const auto ancho = static_cast<std::size_t>(Ancho());
  if (indexada_) {
    const Paleta& paleta = indexada_->PaletaAdjunta();
    const std::uint8_t* i = indexada_->Fila(y);
    for (std::size_t x = 0; x < ancho; ++x, p += 3) {
      // Each pixel byte is an index into the bitmap's palette.
      const ColorRGB& c = paleta[i[x]];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  } else {
    const std::uint32_t* c = color_->Fila(y);
    for (std::size_t x = 0; x < ancho; ++x, p += 3) {
      // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x00102030 gives 0x10, 0x20,
      // 0x30. The casts drop the higher bits.
      p[0] = static_cast<std::uint8_t>(c[x] >> 16);
      p[1] = static_cast<std::uint8_t>(c[x] >> 8);
      p[2] = static_cast<std::uint8_t>(c[x]);
    }
  }
  return fila_.data();
}

}  // namespace imagiro
