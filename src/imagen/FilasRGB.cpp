/*
 * Packs the rows of an indexed or a true-colour picture as R, G, B bytes into one buffer that each
 * call reuses. The palette is copied once, at construction, so later changes to it are not seen.
 * The picture itself is held by pointer and must outlive the object.
 */
#include "imagen/FilasRGB.hpp"

#include <cstring>

#include "runtime/Errores.hpp"

namespace imagiro {

FilasRGB::FilasRGB(const Bitmap* indexada, const ImagenColor* color) : indexada_(indexada), color_(color) {
  if (indexada_ == nullptr && color_ == nullptr) throw EImagenNoValida("No hay imagen que guardar");
  // An indexed pixel is stored as 4 bytes, 3 apart: one byte of room at the
  // end.
  fila_.resize(static_cast<std::size_t>(Ancho()) * 3 + 1);
  if (indexada_) {
    for (std::size_t i = 0; i < 256; ++i) {
      const ColorRGB& c = indexada_->PaletaAdjunta()[i];
      const std::uint8_t bytes[4] = {c.r, c.g, c.b, 0};
      std::memcpy(&tabla_[i], bytes, 4);
    }
  }
}

const std::uint8_t* FilasRGB::Fila(std::int32_t y) {
  std::uint8_t* p = fila_.data();
  const auto ancho = static_cast<std::size_t>(Ancho());
  if (indexada_) {
    const std::uint8_t* i = indexada_->Fila(y);
    // Each copy's fourth byte lands on the next pixel's red and is overwritten by the next copy,
    // so x must rise. At width 2 the copies cover bytes 0 to 3 and 3 to 6 of a 7-byte buffer.
    for (std::size_t x = 0; x < ancho; ++x, p += 3) std::memcpy(p, &tabla_[i[x]], 4);
  } else {
    const std::uint32_t* c = color_->Fila(y);
    for (std::size_t x = 0; x < ancho; ++x, p += 3) {
      p[0] = static_cast<std::uint8_t>(c[x] >> 16);
      p[1] = static_cast<std::uint8_t>(c[x] >> 8);
      p[2] = static_cast<std::uint8_t>(c[x]);
    }
  }
  return fila_.data();
}

}  // namespace imagiro
