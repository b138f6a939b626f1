// PNG pictures, decoded by the PNG codec: drawn into the viewer, listed in
// the information window, converted to QIM.
#pragma once

#include <string>

#include "formats/FormatoCodec.hpp"

namespace imagiro::FormatoPNG {

struct Estado {
  formato_codec::Carga carga;  // the header and identity of the last file loaded
  std::string NombreFuente;
};
Estado& estado();
void Reiniciar();

void CargarPNG(const std::string& nombre);
void InfoPNG();
void PNGaQIM(const std::string& destino);

}  // namespace imagiro::FormatoPNG
