// Windows and OS/2 bitmaps: a 14-byte file header, an information header
// (12 or 16 bytes for OS/2, 40 to 124 for Windows, 64 for OS/2 2.x), a
// colour table for 1, 4 and 8 bits, then the pixel rows, bottom row first
// unless the height is negative. Indexed images decode to a Bitmap; 16, 24
// and 32 bits (plain or with bit-field masks) to an ImagenColor.
#pragma once

#include <cstdint>
#include <optional>

#include "codecs/Codec.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro::codec::bmp {

// The bytes read for the header: the file header and the first 40 bytes of
// the information header.
inline constexpr std::size_t kTamCabecera = 54;

// Values of biCompression.
inline constexpr std::uint32_t kSinCompresion = 0;
inline constexpr std::uint32_t kRLE8 = 1;
inline constexpr std::uint32_t kRLE4 = 2;
inline constexpr std::uint32_t kCamposDeBits = 3;
// The same values in an OS/2 2.x header of 64 bytes.
inline constexpr std::uint32_t kHuffman1D = 3;
inline constexpr std::uint32_t kRLE24 = 4;

// The header's fields; those the information header lacks are 0.
struct Cabecera {
  std::uint16_t tipo = 0;  // bfType: "BM" is 19778
  std::int32_t tamano = 0;
  std::uint16_t reservado1 = 0;
  std::uint16_t reservado2 = 0;
  std::int32_t offset = 0;     // bfOffBits
  std::int32_t bits_info = 0;  // biSize
  std::int32_t ancho = 0;
  std::int32_t alto = 0;
  std::uint16_t planos = 0;
  std::uint16_t bits_por_pixel = 0;
  std::int32_t compresion = 0;
  std::int32_t tamano_imagen = 0;
  std::int32_t resolucion_x = 0;
  std::int32_t resolucion_y = 0;
  std::int32_t colores_usados = 0;  // biClrUsed
  std::int32_t colores_importantes = 0;

  // OS/2 1.x and Windows 2.x: 16-bit sizes, colour entries of 3 bytes.
  bool OS2v1() const { return bits_info == 12; }
  std::size_t BytesEntradaColor() const { return OS2v1() ? 3 : 4; }
};

// What the header says about the pixels, once checked.
struct Geometria {
  std::int32_t ancho = 0;
  std::int32_t alto = 0;  // |biHeight|
  bool de_arriba_abajo = false;
  int bits = 0;
  std::uint32_t compresion = kSinCompresion;
  std::size_t paso = 0;      // bytes of a stored row, padding included
  std::uint64_t inicio = 0;  // bfOffBits
};

// The header from the start of `fuente`; nothing when the file does not
// start with "BM". A file too short for its header is a read beyond its end.
std::optional<Cabecera> LeerCabecera(Archivo& fuente);

// Refuses, with a clear message, what the codec cannot decode.
Geometria Examinar(const Cabecera& c);

// The colour table after the information header: biClrUsed entries (0 or
// more than the depth can index: as many as it can), and for the OS/2
// headers of 12 and 16 bytes, which have no count, those that fit before the
// pixels. Entries past
// them are black. A count of 0 becomes the entries read, as listed.
Paleta LeerTablaColores(Archivo& fuente, Cabecera& c, const Geometria& g);

// The pixels, `progreso` called after each stored row. 1, 4 and 8 bits,
// uncompressed or RLE, with `paleta` attached:
Bitmap DecodificarIndexada(Archivo& fuente, const Geometria& g, const Paleta& paleta,
                           const Progreso& progreso);
// 16, 24 and 32 bits, plain or with bit fields:
ImagenColor DecodificarColor(Archivo& fuente, const Geometria& g, const Progreso& progreso);

// The 18 lines of the listing, as the information window shows them.
Listado Listar(const Cabecera& c);
Listado Listar(Archivo& fuente);

// Header, colour table and picture. The listing shows the colour count read.
Leido Leer(Archivo& fuente, const Progreso& progreso);

}  // namespace imagiro::codec::bmp
