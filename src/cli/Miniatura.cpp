/*
 * Shrinks a picture by averaging blocks of source pixels. Reducir picks the new size with Escalar,
 * divides both sides into cells with Cortes, and then reads the source rows from top to bottom,
 * adding them into one row of sums per output row.
 */
#include "cli/Miniatura.hpp"

#include <algorithm>
#include <vector>

#include "imagen/FilasRGB.hpp"

namespace imagiro {

namespace {

// The side `n` of a picture whose longest side `mayor` becomes `lado`,
// rounded to the nearest, at least 1.
std::int32_t Escalar(std::int64_t n, std::int64_t mayor, std::int64_t lado) {
  // Adding half the divisor rounds: 480 of 640 into 256 gives 246400 / 1280 = 192. A side of 2 in
  // 2000 into 100 would give 0 and is raised to 1.
  return static_cast<std::int32_t>(std::max<std::int64_t>(1, (n * lado * 2 + mayor) / (mayor * 2)));
}

// Where each of the `n` cells over `total` source pixels starts; n + 1 values.
std::vector<std::int32_t> Cortes(std::int32_t total, std::int32_t n) {
  std::vector<std::int32_t> c(static_cast<std::size_t>(n) + 1);
  for (std::int32_t i = 0; i <= n; ++i) {
    // Multiplied in 64 bits before dividing, so the cells cover all pixels without gaps: 10 pixels
    // in 4 cells start at 0, 2, 5, 7 and end at 10.
    c[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(std::int64_t{i} * total / n);
  }
  return c;
}

}  // namespace

ImagenColor Reducir(const ImagenMostrada& imagen, std::int32_t lado) {
  FilasRGB filas(imagen);
  const std::int32_t ancho = filas.Ancho();
  const std::int32_t alto = filas.Alto();
  // An empty picture leaves here, before its zero sides become divisors.
  if (ancho == 0 || alto == 0) return ImagenColor(ancho, alto);
  const std::int32_t mayor = std::max(ancho, alto);
  std::int32_t w = ancho;
  std::int32_t h = alto;
  if (mayor > lado) {
    w = Escalar(ancho, mayor, lado);
    h = Escalar(alto, mayor, lado);
  }
  const std::vector<std::int32_t> columnas = Cortes(ancho, w);
  const std::vector<std::int32_t> filas_de = Cortes(alto, h);
  ImagenColor salida(w, h);
  std::vector<std::uint64_t> suma(static_cast<std::size_t>(w) * 3);
  for (std::int32_t oy = 0; oy < h; ++oy) {
    std::fill(suma.begin(), suma.end(), 0);
    const std::int32_t y0 = filas_de[static_cast<std::size_t>(oy)];
    const std::int32_t y1 = filas_de[static_cast<std::size_t>(oy) + 1];
    for (std::int32_t y = y0; y < y1; ++y) {
      const std::uint8_t* p = filas.Fila(y);
      for (std::int32_t ox = 0; ox < w; ++ox) {
        std::uint64_t* s = &suma[static_cast<std::size_t>(ox) * 3];
        for (std::int32_t x = columnas[static_cast<std::size_t>(ox)];
             x < columnas[static_cast<std::size_t>(ox) + 1]; ++x) {
          s[0] += p[x * 3];
          s[1] += p[x * 3 + 1];
          s[2] += p[x * 3 + 2];
        }
      }
    }
    std::uint32_t* fila = salida.Fila(oy);
    for (std::int32_t ox = 0; ox < w; ++ox) {
      // Pixels in the cell. It is at least 1, because w and h never exceed the source sides; a
      // picture that keeps its size has cells of one pixel.
      const std::uint64_t n = std::uint64_t(y1 - y0) *
                              std::uint64_t(columnas[static_cast<std::size_t>(ox) + 1] -
                                            columnas[static_cast<std::size_t>(ox)]);
      const std::uint64_t* s = &suma[static_cast<std::size_t>(ox) * 3];
      // Rounded mean: a sum of 10 over 4 pixels gives (10 + 2) / 4 = 3.
      const auto media = [n](std::uint64_t v) { return static_cast<std::uint8_t>((v + n / 2) / n); };
      fila[ox] = ImagenColor::Rgb(media(s[0]), media(s[1]), media(s[2]));
    }
  }
  return salida;
}

}  // namespace imagiro
