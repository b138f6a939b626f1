// QIM: a 512-byte header, a 768-byte palette, then one palette index per
// pixel, rows top first. The common target of the conversions to QIM and the
// source of the conversions to PCX and PIC.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/Archivo.hpp"
#include "imagen/Imagen.hpp"

namespace imagiro::FormatoQIM {

inline constexpr std::size_t kTamCabecera = 512;
inline constexpr std::size_t kInicioPixeles = 1280;

// The header as stored: the bytes of the last header read, with its fields.
struct TCabeceraQIM {
  std::array<std::uint8_t, kTamCabecera> bytes{};

  char Tipo1() const { return static_cast<char>(bytes[0]); }
  char Tipo2() const { return static_cast<char>(bytes[1]); }
  std::int32_t Offset() const;
  std::int32_t Ancho() const;
  std::int32_t Alto() const;
  std::uint8_t BitsPorPixel() const { return bytes[14]; }
};

struct Estado {
  TCabeceraQIM CabeceraQIM;
  Archivo fuente;  // stays open after a load, past the last row
  std::string NombreFuente;
  std::string plantilla_pic;  // header template for QIM to PIC; empty: the usual search
};
Estado& estado();
void Reiniciar();

void CargarQIM(const std::string& nombre);
void AbrirQIM();
void LeerCabeceraQIM();
void LeerPaletaQIM();
void DibujarQIM();
void InfoQIM();

// Conversions from the loaded QIM image.
void QIMaPCX(const std::string& destino);
void QIMaPIC(const std::string& destino);

// The 1280 bytes that start every QIM file written.
std::array<std::uint8_t, kInicioPixeles> CabeceraYPaleta(std::int32_t ancho, std::int32_t alto,
                                                         std::uint8_t bits_por_pixel,
                                                         const Paleta& paleta);

}  // namespace imagiro::FormatoQIM
