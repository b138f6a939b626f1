// Truevision Targa pictures: colour-mapped (types 1 and 9), true colour
// (types 2 and 10) and grey (types 3 and 11), raw or run-length encoded.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/Archivo.hpp"
#include "imagen/Imagen.hpp"

namespace imagiro::FormatoTGA {

inline constexpr std::size_t kTamCabecera = 18;

// The header as stored, with its fields.
struct TCabeceraTGA {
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

// What the pixels of a file are, by its image type and depths.
enum class Clase { SinDatos, Indices, Grises, Color };
struct Disposicion {
  Clase clase = Clase::SinDatos;
  std::size_t bytes_pixel = 0;
};
// Throws EImagenNoValida, with the reason, for a type or depth not read.
Disposicion Examinar(const TCabeceraTGA& c);

struct Estado {
  TCabeceraTGA CabeceraTGA;
  Paleta PaletaTGA{};
  // Which entries of PaletaTGA the file defines; `completa` when all 256.
  std::array<bool, 256> definida{};
  bool completa = false;
  Archivo fuente;
  std::string NombreFuente;
};
Estado& estado();
void Reiniciar();

void CargarTGA(const std::string& nombre);
// Opens NombreFuente and reads the header.
void LeerCabeceraTGA();
// PaletaTGA for a colour-mapped or grey image: the colour map, or the grey
// ramp when there is none.
void LeerPaletaTGA();
void DibujarTGA();
void InfoTGA();

// The pixels of the open source, the right way up, moving the gauge once
// per stored row. LeerIndicesTGA is for colour-mapped and grey images (after
// LeerPaletaTGA; PaletaTGA attached), LeerColorTGA for true-colour ones.
Bitmap LeerIndicesTGA();
ImagenColor LeerColorTGA();

void TGAaQIM(const std::string& destino);

}  // namespace imagiro::FormatoTGA
