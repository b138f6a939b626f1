// The course's PIC format: a 512-byte header with "PIC" at bytes 9 to 11,
// then 512 rows of 512 grey levels, top row first. Each row is stored turned
// by 75 columns: stored byte k holds image column (k - 75) mod 512.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/Archivo.hpp"

namespace imagiro::FormatoPIC {

inline constexpr std::size_t kTamCabecera = 512;
inline constexpr std::int32_t kLado = 512;
inline constexpr std::size_t kFila = 512;
inline constexpr std::size_t kGiro = 75;

struct Estado {
  std::array<std::uint8_t, kTamCabecera> CabeceraPIC{};
  Archivo fuente;  // stays open after a load
  std::string NombreFuente;
};
Estado& estado();
void Reiniciar();

void CargarPIC(const std::string& nombre);
void AbrirPIC();
void LeerCabeceraPIC();
void PaletaGrisPIC();
void DibujarPIC();
void PICaQIM(const std::string& destino);

// A row in image column order into stored order, and back.
void AplicarGiro(const std::uint8_t* imagen, std::uint8_t* guardada);
void DeshacerGiro(const std::uint8_t* guardada, std::uint8_t* imagen);

// The gauge after `filas` rows: 100 / 512 per row, rounded halves to even.
std::int32_t ProgresoPIC(std::int32_t filas);

}  // namespace imagiro::FormatoPIC
