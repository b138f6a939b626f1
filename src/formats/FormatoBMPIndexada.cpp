// 1, 4 and 8 bits: the colour table, then uncompressed rows or RLE.
#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/FormatoBMP.hpp"
#include "formats/FormatoBMPFilas.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoBMP {

namespace {

constexpr std::uint64_t kTamCabeceraArchivo = 14;

// The table follows the information header. biClrUsed 0 means the full
// table for the depth, and more than the depth can index is not read; the
// listing then shows how many entries were read for a 0. Entries past those
// stay black, so a stray index draws black.
Paleta LeerTablaColores(const Geometria& g) {
  Estado& e = estado();
  const std::uint32_t completa = 1u << g.bits;
  const auto usados = static_cast<std::uint32_t>(e.CabeceraBMP.ColoresUsados());
  const std::uint32_t n = usados == 0 ? completa : std::min(usados, completa);
  if (usados == 0) e.CabeceraBMP.PonerColoresUsados(static_cast<std::int32_t>(completa));

  e.fuente.Posicionar(kTamCabeceraArchivo + static_cast<std::uint32_t>(e.CabeceraBMP.BitsInfo()));
  e.fuente.LeerBloque(e.TablaColoresBMP.data(), std::size_t{n} * 4);
  Paleta paleta{};
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* t = &e.TablaColoresBMP[4 * i];
    paleta[i] = {t[2], t[1], t[0]};
  }
  return paleta;
}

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
void Filas8(const Geometria& g, Bitmap& bitmap, Real48 paso) {
  Archivo& f = estado().fuente;
  f.Posicionar(g.inicio);
  const std::size_t por_bloque = FilasPorBloque(g);
  const std::size_t relleno = g.paso - static_cast<std::size_t>(g.ancho);
  std::vector<std::uint8_t> aparte(g.paso);
  for (std::int32_t r = 0; r < g.alto;) {
    const auto n = static_cast<std::int32_t>(
        std::min<std::size_t>(por_bloque, static_cast<std::size_t>(g.alto - r)));
    const std::int32_t arriba = g.de_arriba_abajo ? r : g.alto - r - n;
    f.LeerBloque(bitmap.Fila(arriba), static_cast<std::size_t>(n) * g.paso);
    for (std::int32_t i = 0; i < n; ++i) {
      // Rows of a picture of width 0 have no bytes to turn over.
      if (!g.de_arriba_abajo && g.paso > 0 && i < n - 1 - i) {
        std::uint8_t* a = bitmap.Fila(arriba + i);
        std::uint8_t* b = bitmap.Fila(arriba + n - 1 - i);
        std::memcpy(aparte.data(), a, g.paso);
        std::memcpy(a, b, g.paso);
        std::memcpy(b, aparte.data(), g.paso);
      }
      if (relleno != 0) std::memset(bitmap.Fila(arriba + i) + g.ancho, 0, relleno);
    }
    for (std::int32_t i = 0; i < n; ++i) porciento().Progress(ValorProgreso(paso, ++r));
  }
}

}  // namespace

Bitmap DecodificarIndexada(const Geometria& g) {
  const Paleta paleta = LeerTablaColores(g);
  const bool comprimida = g.compresion != kSinCompresion;
  if (!comprimida) ComprobarFilasCompletas(g);

  Bitmap bitmap(g.ancho, g.alto);
  bitmap.PaletaAdjunta() = paleta;
  const Real48 paso = PasoProgreso(g.alto);
  porciento().Progress(0);

  if (comprimida) {
    DecodificarRLE(g, bitmap, paso);
  } else if (g.bits == 8) {
    Filas8(g, bitmap, paso);
  } else {
    const std::int32_t ancho = g.ancho;
    auto fila = g.bits == 1 ? Fila1 : Fila4;
    RecorrerFilas(g, paso, [&](const std::uint8_t* datos, std::int32_t y) {
      fila(datos, bitmap.Fila(y), ancho);
    });
  }
  estado().fuente.Cerrar();
  return bitmap;
}

void DibujarIndexada(const Geometria& g) {
  PrepararVisor(estado().NombreFuente, g.ancho, g.alto);
  CompletarVisor(DecodificarIndexada(g));
}

}  // namespace imagiro::FormatoBMP
