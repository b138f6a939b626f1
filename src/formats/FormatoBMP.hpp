// Windows bitmaps: a 14-byte file header, an information header of 40 to
// 124 bytes, a colour table for 1, 4 and 8 bits, then the pixel rows, bottom
// row first unless the height is negative. Indexed images are drawn as a
// Bitmap; 16, 24 and 32 bits (plain or with bit-field masks) as an
// ImagenColor.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/Archivo.hpp"
#include "imagen/Imagen.hpp"

namespace imagiro::FormatoBMP {

inline constexpr std::size_t kTamCabecera = 54;

// Values of biCompression.
inline constexpr std::uint32_t kSinCompresion = 0;
inline constexpr std::uint32_t kRLE8 = 1;
inline constexpr std::uint32_t kRLE4 = 2;
inline constexpr std::uint32_t kCamposDeBits = 3;

// The first 54 bytes of the file, with its fields (32-bit ones signed).
struct TCabeceraBMP {
  std::array<std::uint8_t, kTamCabecera> bytes{};

  std::uint16_t Tipo() const;
  std::int32_t Tamano() const;
  std::uint16_t Reservado1() const;
  std::uint16_t Reservado2() const;
  std::int32_t Offset() const;
  std::int32_t BitsInfo() const;  // biSize
  std::int32_t Ancho() const;
  std::int32_t Alto() const;
  std::uint16_t Planos() const;
  std::uint16_t BitsPorPixel() const;
  std::int32_t Compresion() const;
  std::int32_t TamanoImagen() const;
  std::int32_t ResolucionX() const;
  std::int32_t ResolucionY() const;
  std::int32_t ColoresUsados() const;  // biClrUsed
  std::int32_t ColoresImportantes() const;
  void PonerColoresUsados(std::int32_t n);
};

struct Estado {
  TCabeceraBMP CabeceraBMP;
  // The colour table as read: blue, green, red, reserved.
  std::array<std::uint8_t, 256 * 4> TablaColoresBMP{};
  Archivo fuente;  // opened by LeerCabeceraBMP, closed after the pixels
  std::string NombreFuente;
};
Estado& estado();
void Reiniciar();

// What the header says about the pixels, once checked.
struct Geometria {
  std::int32_t ancho = 0;
  std::int32_t alto = 0;  // |biHeight|
  bool de_arriba_abajo = false;
  int bits = 0;
  std::uint32_t compresion = kSinCompresion;
  std::size_t paso = 0;     // bytes of a stored row, padding included
  std::uint64_t inicio = 0;  // bfOffBits
};

void CargarBMP(const std::string& nombre);
// Opens NombreFuente through the module's file and reads the header; a file
// that does not start with "BM" is refused.
void LeerCabeceraBMP();
// Refuses, with a clear message, what the module cannot draw.
Geometria ComprobarCabecera();
void InfoBMP();

// The renderers: viewer set-up, the picture, viewer completion.
void DibujarIndexada(const Geometria& g);
void DibujarColor(const Geometria& g);

// The pixels of the file whose header was just read, from the module's open
// file, moving the gauge once per row. 1, 4 and 8 bits, uncompressed or RLE,
// with the colour table attached:
Bitmap DecodificarIndexada(const Geometria& g);
// 16, 24 and 32 bits, plain or with bit fields:
ImagenColor DecodificarColor(const Geometria& g);

void BMPaQIM(const std::string& destino);

}  // namespace imagiro::FormatoBMP
