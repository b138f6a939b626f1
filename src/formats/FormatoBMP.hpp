// Windows bitmaps.
#pragma once

#include <string>

namespace imagiro::FormatoBMP {

void Reiniciar();
void CargarBMP(const std::string& nombre);
void InfoBMP();
void BMPaQIM(const std::string& destino);

}  // namespace imagiro::FormatoBMP
