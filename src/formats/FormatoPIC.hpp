// The course's PIC format: 512 x 512 grey levels.
#pragma once

#include <string>

namespace imagiro::FormatoPIC {

void Reiniciar();
void CargarPIC(const std::string& nombre);
void PICaQIM(const std::string& destino);

}  // namespace imagiro::FormatoPIC
