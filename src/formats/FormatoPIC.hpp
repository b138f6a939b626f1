// The course's PIC format: a 512-byte header with "PIC" at bytes 9 to 11,
// then 512 rows of 512 grey levels, top row first, each turned by 75
// columns (codecs/PIC.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "codecs/PIC.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro::FormatoPIC {

struct Estado {
  codec::pic::Cabecera CabeceraPIC{};
  Archivo fuente;  // stays open after a load
  std::string NombreFuente;
  std::optional<IdentidadArchivo> cargada;  // the file of the last load that ran to its end
};
Estado& estado();
void Reiniciar();

void CargarPIC(const std::string& nombre);
void AbrirPIC();
void LeerCabeceraPIC();
void PaletaGrisPIC();
void DibujarPIC();
// Opens the loaded file again by its name; refuses, writing nothing, when
// no PIC is loaded or its file has changed since.
void PICaQIM(const std::string& destino);

// The gauge after `filas` rows: 100 / 512 per row, rounded halves to even.
std::int32_t ProgresoPIC(std::int32_t filas);

}  // namespace imagiro::FormatoPIC
