// 256-colour and 16-colour run-length encoded pictures.
#pragma once

#include <string>

namespace imagiro::FormatoPCX {

void Reiniciar();
void CargarPCX(const std::string& nombre);
void InfoPCX();
void PCXaQIM(const std::string& destino);

}  // namespace imagiro::FormatoPCX
