// 1, 4 and 8 bits: the colour table, then uncompressed rows or RLE.
#include <algorithm>
#include <cstring>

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
  } else {
    const std::int32_t ancho = g.ancho;
    RecorrerFilas(g, paso, [&](const std::uint8_t* datos, std::int32_t y) {
      std::uint8_t* destino = bitmap.Fila(y);
      switch (g.bits) {
        case 1: Fila1(datos, destino, ancho); break;
        case 4: Fila4(datos, destino, ancho); break;
        default: std::memcpy(destino, datos, static_cast<std::size_t>(ancho)); break;
      }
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
