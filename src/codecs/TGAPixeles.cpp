// Decoding the pixel data into a picture the right way up.
#include <algorithm>
#include <cstring>

#include "codecs/Filas.hpp"
#include "codecs/Pixeles24.hpp"
#include "codecs/TGA.hpp"
#include "codecs/TGAFilas.hpp"
#include "runtime/Bytes.hpp"
#include "runtime/Errores.hpp"

namespace imagiro::codec::tga {

namespace {

// Refuses, before anything is allocated, a file too short for the pixels it
// promises: each pixel stored, or for run-length data one packet of at most
// 128 pixels per 128 pixels.
void ComprobarTamano(Archivo& fuente, const Cabecera& c, std::size_t bytes_pixel) {
  ComprobarDimensiones(c.Ancho(), c.Alto());
  const std::uint64_t pixeles = std::uint64_t{c.Ancho()} * c.Alto();
  const std::uint64_t minimo =
      c.Comprimida() ? (pixeles + 127) / 128 * (1 + bytes_pixel) : pixeles * bytes_pixel;
  if (fuente.Tamano() < c.InicioPixeles() + minimo) {
    throw EInOutError(codigo_es::kLecturaTrasFin);
  }
}

// Stored row i goes to this picture row.
std::int32_t FilaDestino(const Cabecera& c, std::int32_t i) {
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
    case 3: ExpandirBGR(p, d, ancho); break;
    default:
      // Blue, green, red, alpha: as a little-endian word, 0xAARRGGBB.
      for (std::size_t x = 0; x < ancho; ++x, p += 4) d[x] = LeerU32(p) | 0xff000000u;
      break;
  }
}

// Hands each stored row to fila(datos, i), i its number in the file:
// uncompressed rows read in blocks, run-length ones decoded one by one.
void LeerFilas(Archivo& fuente, const Cabecera& c, std::size_t bytes, const Progreso& progreso,
               const FilaLeida& fila) {
  if (!c.Comprimida()) return RecorrerFilas(fuente, c.InicioPixeles(), c.Ancho() * bytes, c.Alto(), progreso, fila);
  fuente.Posicionar(c.InicioPixeles());
  FilasRLE filas(fuente, bytes, c.Ancho());
  for (std::int32_t i = 0; i < c.Alto(); ++i) {
    fila(filas.Siguiente(), i);
    if (progreso) progreso(i + 1);
  }
}

}  // namespace

Bitmap LeerIndices(Archivo& fuente, const Cabecera& c, const PaletaTGA& paleta, const Progreso& progreso) {
  ComprobarTamano(fuente, c, 1);
  // Every row is written, its padding zeroed, and the size was checked.
  Bitmap bitmap(c.Ancho(), c.Alto(), Contenido::SinIniciar);
  bitmap.PaletaAdjunta() = paleta.colores;
  const std::size_t relleno = bitmap.Paso() - c.Ancho();
  const auto a_fila = [&](const std::uint8_t* leida, std::int32_t i) {
    std::uint8_t* fila = bitmap.Fila(FilaDestino(c, i));
    if (c.Ancho() != 0) std::memcpy(fila, leida, c.Ancho());  // width 0: no row to copy into
    if (relleno != 0) std::memset(fila + c.Ancho(), 0, relleno);
    if (c.DerechaAIzquierda()) std::reverse(fila, fila + c.Ancho());
    if (!paleta.completa) {
      for (std::int32_t x = 0; x < c.Ancho(); ++x) {
        if (!paleta.definida[fila[x]]) {
          throw EImagenNoValida("La imagen TGA usa el color " + std::to_string(fila[x]) +
                                ", que su paleta no define");
        }
      }
    }
  };
  LeerFilas(fuente, c, 1, progreso, a_fila);
  return bitmap;
}

ImagenColor LeerColor(Archivo& fuente, const Cabecera& c, const Progreso& progreso) {
  const std::size_t bytes = Examinar(c).bytes_pixel;
  ComprobarTamano(fuente, c, bytes);
  // Every pixel of every row is written, and the size was checked.
  ImagenColor imagen(c.Ancho(), c.Alto(), Contenido::SinIniciar);
  const auto a_fila = [&](const std::uint8_t* datos, std::int32_t i) {
    std::uint32_t* fila = imagen.Fila(FilaDestino(c, i));
    Convertir(datos, fila, c.Ancho(), bytes);
    if (c.DerechaAIzquierda()) std::reverse(fila, fila + c.Ancho());
  };
  LeerFilas(fuente, c, bytes, progreso, a_fila);
  return imagen;
}

}  // namespace imagiro::codec::tga
