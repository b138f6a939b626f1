#include "codecs/Orientacion.hpp"

#include <type_traits>

namespace imagiro::codec {

namespace {

// Where stored pixel (x, y) goes: (a x + b y + c, d x + e y + f), with c and
// f counted in the picture's last column (w) and last row (h).
struct Giro {
  int a, b, cw, ch;
  int d, e, fw, fh;
};
constexpr Giro kGiros[9] = {
    {}, {1, 0, 0, 0, 0, 1, 0, 0},   // 1: as stored
    {-1, 0, 1, 0, 0, 1, 0, 0},      // 2: mirrored left to right
    {-1, 0, 1, 0, 0, -1, 0, 1},     // 3: turned 180°
    {1, 0, 0, 0, 0, -1, 0, 1},      // 4: mirrored top to bottom
    {0, 1, 0, 0, 1, 0, 0, 0},       // 5: transposed
    {0, -1, 0, 1, 1, 0, 0, 0},      // 6: turned 90° clockwise
    {0, -1, 0, 1, -1, 0, 1, 0},     // 7: transversed
    {0, 1, 0, 0, -1, 0, 1, 0},      // 8: turned 90° anticlockwise
};

template <class Imagen>
Imagen Girar(const Imagen& origen, const Giro& g, bool traspuesta) {
  const std::int32_t w = origen.Ancho() - 1;
  const std::int32_t h = origen.Alto() - 1;
  Imagen destino(traspuesta ? origen.Alto() : origen.Ancho(), traspuesta ? origen.Ancho() : origen.Alto());
  if constexpr (std::is_same_v<Imagen, Bitmap>) destino.PaletaAdjunta() = origen.PaletaAdjunta();
  const std::int32_t c = g.cw * w + g.ch * h;
  const std::int32_t f = g.fw * w + g.fh * h;
  for (std::int32_t y = 0; y < origen.Alto(); ++y) {
    const auto* fila = origen.Fila(y);
    for (std::int32_t x = 0; x < origen.Ancho(); ++x) {
      destino.PonerPixel(g.a * x + g.b * y + c, g.d * x + g.e * y + f, fila[x]);
    }
  }
  return destino;
}

}  // namespace

Picture Orientar(Picture imagen, int orientacion) {
  if (orientacion < 2 || orientacion > 8) return imagen;
  const Giro& g = kGiros[orientacion];
  return std::visit([&](const auto& i) -> Picture { return Girar(i, g, orientacion >= 5); }, imagen);
}

}  // namespace imagiro::codec
