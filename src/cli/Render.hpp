// Writing what the viewer shows to an image file.
#pragma once

#include <string>
#include <variant>

#include "imagen/Imagen.hpp"

namespace imagiro {

using ImagenMostrada = std::variant<std::monostate, Bitmap, ImagenColor>;

// Binary PPM (P6), palette colours applied.
void EscribirPPM(const ImagenMostrada& imagen, const std::string& destino);
// PNG: a palette picture for a Bitmap, 8-bit RGB for true colour.
void EscribirPNG(const ImagenMostrada& imagen, const std::string& destino);

}  // namespace imagiro
