// JPEG pictures, decoded by the JPEG codec: drawn into the viewer, listed in
// the information window, converted to QIM.
#pragma once

#include <string>

#include "formats/FormatoCodec.hpp"

namespace imagiro::FormatoJPEG {

struct Estado {
  formato_codec::Carga carga;  // the header and identity of the last file loaded
  std::string NombreFuente;
};
Estado& estado();
void Reiniciar();

void CargarJPEG(const std::string& nombre);
void InfoJPEG();
void JPEGaQIM(const std::string& destino);

}  // namespace imagiro::FormatoJPEG
