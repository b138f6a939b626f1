// 1, 4 and 8 bits: uncompressed rows or RLE.
#include <algorithm>
#include <cstring>

#include "codecs/BMPFilas.hpp"
#include "codecs/Filas.hpp"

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

// 8 bits: a stored row is a bitmap row, padding included, read straight
// into its place a block of rows at a time, bottom-up files last row first.
void Filas8(Archivo& f, const Geometria& g, Bitmap& bitmap, const Progreso& progreso) {
  const std::size_t relleno = g.paso - static_cast<std::size_t>(g.ancho);
  const auto paso = static_cast<std::ptrdiff_t>(g.paso);
  const bool en_cuadrilla = EnCuadrilla(std::uint64_t{g.paso} * static_cast<std::uint64_t>(g.alto));
  if (!en_cuadrilla) f.Posicionar(g.inicio);
  PorBloques(g.alto, FilasPorBloque(g.paso), en_cuadrilla, progreso, [&](std::size_t primera, std::size_t n, int) {
    if (g.paso == 0) return;  // a picture of width 0 has no bytes to read into
    const auto r = static_cast<std::int32_t>(primera);
    std::uint8_t* destino = bitmap.Fila(FilaDestino(g, r));
    const std::ptrdiff_t salto = g.de_arriba_abajo ? paso : -paso;
    if (en_cuadrilla) {
      f.LeerFilasEn(g.inicio + primera * g.paso, destino, salto, g.paso, n);
    } else {
      f.LeerFilas(destino, salto, g.paso, n);
    }
    for (std::size_t i = 0; relleno != 0 && i < n; ++i) {
      std::memset(bitmap.Fila(FilaDestino(g, r + static_cast<std::int32_t>(i))) + g.ancho, 0, relleno);
    }
  });
}

}  // namespace

Bitmap DecodificarIndexada(Archivo& fuente, const Geometria& g, const Paleta& paleta,
                           const Progreso& progreso) {
  const bool comprimida = g.compresion != kSinCompresion;
  if (!comprimida) ComprobarFilasCompletas(fuente, g);

  // Uncompressed 8-bit rows fill every byte, and the size was checked.
  const bool llena = !comprimida && g.bits == 8;
  Bitmap bitmap(g.ancho, g.alto, llena ? Contenido::SinIniciar : Contenido::Ceros);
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
