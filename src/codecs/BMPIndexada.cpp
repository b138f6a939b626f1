// 1, 4 and 8 bits: uncompressed rows or RLE.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/BMPFilas.hpp"

namespace imagiro::codec::bmp {

namespace {

void Fila1(const std::uint8_t* datos, std::uint8_t* destino, std::int32_t ancho) {
  for (std::int32_t x = 0; x < ancho; ++x) {
    destino[x] = static_cast<std::uint8_t>((datos[x >> 3] >> (7 - (x & 7))) & 1);
  }
}

void Fila4(const std::uint8_t* datos, std::uint8_t* destino, std::int32_t ancho) {
  for (std::int32_t x = 0; x < ancho; ++x) {
    const std::uint8_t b = datos[x >> 1];
    destino[x] = static_cast<std::uint8_t>((x & 1) != 0 ? b & 0x0f : b >> 4);
  }
}

// 8 bits: a stored row is a bitmap row, padding included. Each block of rows
// is read straight into its place in the bitmap; bottom-up blocks are then
// turned over while they are still in the cache.
void Filas8(Archivo& f, const Geometria& g, Bitmap& bitmap, const Progreso& progreso) {
  f.Posicionar(g.inicio);
  const std::size_t por_bloque = FilasPorBloque(g);
  const std::size_t relleno = g.paso - static_cast<std::size_t>(g.ancho);
  std::vector<std::uint8_t> aparte(g.paso);
  for (std::int32_t r = 0; r < g.alto;) {
    const auto n = static_cast<std::int32_t>(
        std::min<std::size_t>(por_bloque, static_cast<std::size_t>(g.alto - r)));
    const std::int32_t arriba = g.de_arriba_abajo ? r : g.alto - r - n;
    // A picture of width 0 has no bytes to read into.
    if (g.paso != 0) f.LeerBloque(bitmap.Fila(arriba), static_cast<std::size_t>(n) * g.paso);
    for (std::int32_t i = 0; g.paso != 0 && i < n; ++i) {
      if (!g.de_arriba_abajo && i < n - 1 - i) {
        std::uint8_t* a = bitmap.Fila(arriba + i);
        std::uint8_t* b = bitmap.Fila(arriba + n - 1 - i);
        std::memcpy(aparte.data(), a, g.paso);
        std::memcpy(a, b, g.paso);
        std::memcpy(b, aparte.data(), g.paso);
      }
      if (relleno != 0) std::memset(bitmap.Fila(arriba + i) + g.ancho, 0, relleno);
    }
    for (std::int32_t i = 0; i < n; ++i) Avisar(progreso, ++r);
  }
}

}  // namespace

Bitmap DecodificarIndexada(Archivo& fuente, const Geometria& g, const Paleta& paleta,
                           const Progreso& progreso) {
  const bool comprimida = g.compresion != kSinCompresion;
  if (!comprimida) ComprobarFilasCompletas(fuente, g);

  Bitmap bitmap(g.ancho, g.alto);
  bitmap.PaletaAdjunta() = paleta;
  if (comprimida) {
    DecodificarRLE(fuente, g, bitmap, progreso);
  } else if (g.bits == 8) {
    Filas8(fuente, g, bitmap, progreso);
  } else {
    const std::int32_t ancho = g.ancho;
    auto fila = g.bits == 1 ? Fila1 : Fila4;
    RecorrerFilas(fuente, g, progreso, [&](const std::uint8_t* datos, std::int32_t y) {
      fila(datos, bitmap.Fila(y), ancho);
    });
  }
  return bitmap;
}

}  // namespace imagiro::codec::bmp
