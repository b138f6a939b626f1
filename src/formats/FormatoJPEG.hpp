// JPEG pictures, decoded by the JPEG codec: drawn into the viewer, listed in
// the information window, converted to QIM.
#pragma once

#include <string>

#include "codecs/Codec.hpp"

namespace imagiro::FormatoJPEG {

struct Estado {
  codec::Listado cabecera;  // of the last file loaded
  std::string NombreFuente;
};
Estado& estado();
void Reiniciar();

void CargarJPEG(const std::string& nombre);
void InfoJPEG();
void JPEGaQIM(const std::string& destino);

}  // namespace imagiro::FormatoJPEG
