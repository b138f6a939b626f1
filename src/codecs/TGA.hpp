// Truevision Targa pictures: colour-mapped (types 1 and 9), true colour
// (types 2 and 10) and grey (types 3 and 11), raw or run-length encoded.
#pragma once

#include <array>
#include <cstdint>

#include "codecs/Codec.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro::codec::tga {

inline constexpr std::size_t kTamCabecera = 18;

// The header as stored, with its fields.
struct Cabecera {
  std::array<std::uint8_t, kTamCabecera> bytes{};

  std::uint8_t LongId() const { return bytes[0]; }
  std::uint8_t TipoPaleta() const { return bytes[1]; }
  std::uint8_t TipoImagen() const { return bytes[2]; }
  std::uint16_t PrimerIndice() const;
  std::uint16_t LongPaleta() const;
  std::uint8_t BitsPaleta() const { return bytes[7]; }
  std::int16_t OrigenX() const;
  std::int16_t OrigenY() const;
  std::uint16_t Ancho() const;
  std::uint16_t Alto() const;
  std::uint8_t BitsPixel() const { return bytes[16]; }
  std::uint8_t Descriptor() const { return bytes[17]; }

  // Bit 5 of the descriptor: the first stored row is the top one.
  bool PrimeroArriba() const { return (bytes[17] & 0x20) != 0; }
  // Bit 4: each row is stored right to left.
  bool DerechaAIzquierda() const { return (bytes[17] & 0x10) != 0; }
  bool Comprimida() const { return (bytes[2] & 0x08) != 0; }
  // Where the colour map starts, and where the pixels start.
  std::uint64_t InicioPaleta() const { return kTamCabecera + LongId(); }
  std::uint64_t InicioPixeles() const;
};

// The 18 header bytes from the start of `fuente`.
Cabecera LeerCabecera(Archivo& fuente);

// What the pixels of a file are, by its image type and depths.
enum class Clase { SinDatos, Indices, Grises, Color };
struct Disposicion {
  Clase clase = Clase::SinDatos;
  std::size_t bytes_pixel = 0;
};
// Throws EImagenNoValida, with the reason, for a type or depth not read.
Disposicion Examinar(const Cabecera& c);

// The palette of a colour-mapped or grey image: the colour map, or the grey
// ramp when there is none; which entries the file defines.
struct PaletaTGA {
  Paleta colores{};
  std::array<bool, 256> definida{};
  bool completa = false;  // all 256 defined
};
PaletaTGA LeerPaleta(Archivo& fuente, const Cabecera& c);

// The pixels, the right way up, `progreso` called after each stored row.
// LeerIndices is for colour-mapped and grey images (the palette attached;
// an index it does not define is refused), LeerColor for true-colour ones.
Bitmap LeerIndices(Archivo& fuente, const Cabecera& c, const PaletaTGA& paleta, const Progreso& progreso);
ImagenColor LeerColor(Archivo& fuente, const Cabecera& c, const Progreso& progreso);

// The 12 lines of the listing, as the information window shows them.
Listado Listar(const Cabecera& c);
Listado Listar(Archivo& fuente);

// Header, palette and picture; type 0 is refused ("No hay datos de imagen").
Leido Leer(Archivo& fuente, const Progreso& progreso);

}  // namespace imagiro::codec::tga
