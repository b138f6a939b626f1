// Decoding the pixel data into a picture the right way up.
#include <algorithm>
#include <cstring>

#include "formats/FormatoTGA.hpp"
#include "formats/FormatoTGAFilas.hpp"
#include "runtime/Bytes.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Pantalla.hpp"
#include "real48/Real48.hpp"

namespace imagiro::FormatoTGA {

namespace {

// Refuses, before anything is allocated, a file too short for the pixels it
// promises: each pixel stored, or for run-length data one packet of at most
// 128 pixels per 128 pixels.
void ComprobarTamano(const TCabeceraTGA& c, std::size_t bytes_pixel) {
  ComprobarDimensiones(c.Ancho(), c.Alto());
  const std::uint64_t pixeles = std::uint64_t{c.Ancho()} * c.Alto();
  const std::uint64_t minimo =
      c.Comprimida() ? (pixeles + 127) / 128 * (1 + bytes_pixel) : pixeles * bytes_pixel;
  if (estado().fuente.Tamano() < c.InicioPixeles() + minimo) {
    throw EInOutError(codigo_es::kLecturaTrasFin);
  }
}

// Stored row i goes to this picture row.
std::int32_t FilaDestino(const TCabeceraTGA& c, std::int32_t i) {
  return c.PrimeroArriba() ? i : c.Alto() - 1 - i;
}

// Stored true-colour pixels as 0xffRRGGBB.
void Convertir(const std::uint8_t* p, std::uint32_t* d, std::size_t ancho, std::size_t bytes) {
  switch (bytes) {
    case 2: {
      static const auto kCinco = [] {
        std::array<std::uint32_t, 32> t{};
        for (unsigned i = 0; i < 32; ++i) t[i] = (i * 255u + 15u) / 31u;
        return t;
      }();
      for (std::size_t x = 0; x < ancho; ++x, p += 2) {
        const unsigned v = LeerU16(p);
        d[x] = 0xff000000u | kCinco[(v >> 10) & 31u] << 16 | kCinco[(v >> 5) & 31u] << 8 |
               kCinco[v & 31u];
      }
      break;
    }
    case 3:
      // Blue, green, red and the byte after them as a little-endian word,
      // whose top byte is then replaced.
      for (std::size_t x = 0; x < ancho; ++x, p += 3) d[x] = LeerU32(p) | 0xff000000u;
      break;
    default:
      // Blue, green, red, alpha: as a little-endian word, 0xAARRGGBB.
      for (std::size_t x = 0; x < ancho; ++x, p += 4) d[x] = LeerU32(p) | 0xff000000u;
      break;
  }
}

}  // namespace

Bitmap LeerIndicesTGA() {
  Estado& s = estado();
  const TCabeceraTGA& c = s.CabeceraTGA;
  ComprobarTamano(c, 1);
  Bitmap bitmap(c.Ancho(), c.Alto());
  bitmap.PaletaAdjunta() = s.PaletaTGA;
  s.fuente.Posicionar(c.InicioPixeles());
  FilasTGA filas(s.fuente, 1, c.Ancho(), c.Comprimida());
  const Real48 paso = PasoProgreso(c.Alto());
  porciento().Progress(0);
  for (std::int32_t i = 0; i < c.Alto(); ++i) {
    std::uint8_t* fila = bitmap.Fila(FilaDestino(c, i));
    std::memcpy(fila, filas.Siguiente(), c.Ancho());
    if (c.DerechaAIzquierda()) std::reverse(fila, fila + c.Ancho());
    if (!s.completa) {
      for (std::int32_t x = 0; x < c.Ancho(); ++x) {
        if (!s.definida[fila[x]]) {
          throw EImagenNoValida("La imagen TGA usa el color " + std::to_string(fila[x]) +
                                ", que su paleta no define");
        }
      }
    }
    porciento().Progress(ValorProgreso(paso, i + 1));
  }
  return bitmap;
}

ImagenColor LeerColorTGA() {
  Estado& s = estado();
  const TCabeceraTGA& c = s.CabeceraTGA;
  const std::size_t bytes = Examinar(c).bytes_pixel;
  ComprobarTamano(c, bytes);
  ImagenColor imagen(c.Ancho(), c.Alto());
  s.fuente.Posicionar(c.InicioPixeles());
  FilasTGA filas(s.fuente, bytes, c.Ancho(), c.Comprimida());
  const Real48 paso = PasoProgreso(c.Alto());
  porciento().Progress(0);
  for (std::int32_t i = 0; i < c.Alto(); ++i) {
    std::uint32_t* fila = imagen.Fila(FilaDestino(c, i));
    Convertir(filas.Siguiente(), fila, c.Ancho(), bytes);
    if (c.DerechaAIzquierda()) std::reverse(fila, fila + c.Ancho());
    porciento().Progress(ValorProgreso(paso, i + 1));
  }
  return imagen;
}

}  // namespace imagiro::FormatoTGA
