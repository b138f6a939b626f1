// GIF pictures, decoded with LZW; the first image is shown.
#pragma once

#include <string>

namespace imagiro::FormatoGIF {

void Reiniciar();
void CargarGIF(const std::string& nombre);
void InfoGIF();
void GIFaQIM(const std::string& destino);
// Rows go to the viewer's bitmap again (the open dialog calls it on showing).
void SalidaAlVisor();

}  // namespace imagiro::FormatoGIF
