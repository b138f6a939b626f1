// PCX: the module over the PCX codec. Draws every plane layout the codec
// reads (indexed, or true colour for three or four planes of 8 bits); every
// other layout is rejected with the wrong-format message.
#pragma once

#include <optional>
#include <string>

#include "codecs/PCX.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro::FormatoPCX {

using TCabeceraPCX = codec::pcx::Cabecera;
using Disposicion = codec::pcx::Disposicion;
inline constexpr std::size_t kTamCabecera = codec::pcx::kTamCabecera;

struct Estado {
  TCabeceraPCX CabeceraPCX;
  TCabeceraPCX dibujada;         // the header of the image last drawn, for PCXaQIM
  IdentidadArchivo identidad;    // the file last drawn, for PCXaQIM
  Archivo fuente;
  std::string NombreFuente;
  // The scan lines of the file whose header was read last.
  std::optional<codec::pcx::Decodificador> decodificador;
};
Estado& estado();
void Reiniciar();

void CargarPCX(const std::string& nombre);
// Reads and checks CabeceraPCX from the start of the open file, reads the end
// palette of a version 5, 256-colour file, and leaves the decoder at byte
// 128. A rejected file (or one whose header cannot be read) has been closed
// and its message given to InformarES when it returns.
Disposicion LeerCabeceraPCX();
void LeerPaletaPCX();
// Decodes the next scan line; runs may cross into the next line. A file
// that ends first is "Read beyond end of file".
void LeerLineaPCX();
void DibujarPCX();
void InfoPCX();
void PCXaQIM(const std::string& destino);

}  // namespace imagiro::FormatoPCX
