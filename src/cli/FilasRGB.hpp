// Rows of red, green, blue bytes, made one at a time from either kind of
// picture the viewer shows.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "cli/Render.hpp"

namespace imagiro {

class FilasRGB {
 public:
  // Throws EImagenNoValida when there is no picture.
  explicit FilasRGB(const ImagenMostrada& imagen);
  std::int32_t Ancho() const { return indexada_ ? indexada_->Ancho() : color_->Ancho(); }
  std::int32_t Alto() const { return indexada_ ? indexada_->Alto() : color_->Alto(); }
  std::size_t BytesFila() const { return fila_.size() - 1; }
  // Row y; valid until the next call.
  const std::uint8_t* Fila(std::int32_t y);

 private:
  const Bitmap* indexada_;
  const ImagenColor* color_;
  std::array<std::uint32_t, 256> tabla_{};  // the palette, each entry the bytes R, G, B, 0
  std::vector<std::uint8_t> fila_;
};

}  // namespace imagiro
