/*
 * Runs a Python script as a reference decoder and brings pictures to a common form for comparison.
 * RGBDe flattens a decoded picture into the same layout that LeerPPM returns, so DiferenciaMaxima
 * can take either.
 */
#include "comun/Pillow.hpp"

#include <algorithm>
#include <cstdlib>

namespace imagiro::prueba {

bool Pillow(const std::vector<std::string>& argumentos) {
  std::string orden = std::string(kPython) + " -W ignore " + Entre(IMAGIRO_GUIONES "/pillow.py");
  for (const std::string& a : argumentos) orden += " " + Entre(a);
  return Ejecutar(orden) == 0;
}

ImagenRGB RGBDe(const codec::Picture& imagen) {
  ImagenRGB r;
  std::visit(
      [&](const auto& i) {
        r.ancho = i.Ancho();
        r.alto = i.Alto();
        for (std::int32_t y = 0; y < i.Alto(); ++y) {
          for (std::int32_t x = 0; x < i.Ancho(); ++x) {
            // Decided at compile time, so the other picture types need no PaletaAdjunta.
            if constexpr (std::is_same_v<std::decay_t<decltype(i)>, Bitmap>) {
              const ColorRGB c = i.PaletaAdjunta()[i.Pixel(x, y)];
              r.rgb.insert(r.rgb.end(), {c.r, c.g, c.b});
            } else {
              // Red sits in bits 16 to 23: 0x123456 becomes 0x12, 0x34, 0x56.
              const std::uint32_t v = i.Pixel(x, y);
              r.rgb.insert(r.rgb.end(), {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                         static_cast<std::uint8_t>(v)});
            }
          }
        }
      },
      imagen);
  return r;
}

int DiferenciaMaxima(const ImagenRGB& a, const ImagenRGB& b) {
  if (a.ancho != b.ancho || a.alto != b.alto || a.rgb.size() != b.rgb.size()) return -1;
  int maxima = 0;
  // Bytes are promoted to int before subtracting, so 10 and 250 differ by 240 without wrapping.
  for (std::size_t i = 0; i < a.rgb.size(); ++i) maxima = std::max(maxima, std::abs(a.rgb[i] - b.rgb[i]));
  return maxima;
}

}  // namespace imagiro::prueba
