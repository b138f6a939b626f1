// Reading the binary PPM and PGM files that the CLI and the peer tools write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imagiro::prueba {

// Three bytes per pixel (red, green, blue), rows top first.
struct ImagenRGB {
  int ancho = 0;
  int alto = 0;
  std::vector<std::uint8_t> rgb;
};

// A P6 or P5 file of maximum value 255 (grey levels spread to three
// channels); an empty picture when the file is missing or of another kind.
ImagenRGB LeerPPM(const std::string& ruta);

}  // namespace imagiro::prueba
