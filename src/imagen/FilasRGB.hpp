// Rows of red, green, blue bytes, made one at a time from either kind of
// picture.
#pragma once

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "imagen/Imagen.hpp"

namespace imagiro {

class FilasRGB {
 public:
  // From a variant that holds a Bitmap or an ImagenColor; throws
  // EImagenNoValida when it holds neither.
  template <typename... T>
  explicit FilasRGB(const std::variant<T...>& imagen)
      : FilasRGB(std::get_if<Bitmap>(&imagen), std::get_if<ImagenColor>(&imagen)) {}
  std::int32_t Ancho() const { return indexada_ ? indexada_->Ancho() : color_->Ancho(); }
  std::int32_t Alto() const { return indexada_ ? indexada_->Alto() : color_->Alto(); }
  std::size_t BytesFila() const { return fila_.size() - 1; }
  // Row y; valid until the next call.
  const std::uint8_t* Fila(std::int32_t y);

 private:
  FilasRGB(const Bitmap* indexada, const ImagenColor* color);

  const Bitmap* indexada_;
  const ImagenColor* color_;
  std::array<std::uint32_t, 256> tabla_{};  // the palette, each entry the bytes R, G, B, 0
  std::vector<std::uint8_t> fila_;
};

}  // namespace imagiro
