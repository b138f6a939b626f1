// Writing what the viewer shows to an image file.
#pragma once

#include <string>
#include <variant>

#include "imagen/Imagen.hpp"

namespace imagiro {

using ImagenMostrada = std::variant<std::monostate, Bitmap, ImagenColor>;

// Binary PPM (P6), palette colours applied.
void EscribirPPM(const ImagenMostrada& imagen, const std::string& destino);
// PNG, through Qt Gui.
void EscribirPNG(const ImagenMostrada& imagen, const std::string& destino);

}  // namespace imagiro
