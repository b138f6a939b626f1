/*
 * Loads a whole binary P5 or P6 picture as three bytes per pixel. The magic, the three header
 * numbers and the pixels are read in order from one stream, so each step relies on where the last
 * one stopped. A failed check returns a picture with zero sizes and no bytes.
 */
#include "comun/PPM.hpp"

#include <fstream>
#include <iterator>

namespace imagiro::prueba {

namespace {

// The next number of the header, skipping blanks and comments.
bool Numero(std::istream& f, int& n) {
  char c;
  while (f.get(c)) {
    if (c == '#') {
      f.ignore(1 << 20, '\n');
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      // Goes back one character so that the formatted read gets the number's first digit.
      f.unget();
      return static_cast<bool>(f >> n);
    }
  }
  return false;
}

}  // namespace

ImagenRGB LeerPPM(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  char p = 0, tipo = 0;
  int ancho = 0, alto = 0, maximo = 0;
  if (!f.get(p) || !f.get(tipo) || p != 'P' || (tipo != '6' && tipo != '5')) return {};
  if (!Numero(f, ancho) || !Numero(f, alto) || !Numero(f, maximo) || maximo != 255) return {};
  f.get();  // the one blank before the pixels
  const std::vector<std::uint8_t> datos(std::istreambuf_iterator<char>(f), {});
  const std::size_t pixeles = static_cast<std::size_t>(ancho) * static_cast<std::size_t>(alto);
  const std::size_t canales = tipo == '6' ? 3 : 1;
  // Too few or too many bytes both fail: a 2 × 2 P6 needs exactly 12.
  if (datos.size() != pixeles * canales) return {};

  ImagenRGB im{ancho, alto, {}};
  if (canales == 3) {
    im.rgb = datos;
  } else {
    for (std::uint8_t g : datos) im.rgb.insert(im.rgb.end(), {g, g, g});
  }
  return im;
}

}  // namespace imagiro::prueba
