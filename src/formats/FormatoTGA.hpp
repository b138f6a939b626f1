// Truevision Targa pictures.
#pragma once

#include <string>

namespace imagiro::FormatoTGA {

void Reiniciar();
void CargarTGA(const std::string& nombre);
void InfoTGA();
void TGAaQIM(const std::string& destino);

}  // namespace imagiro::FormatoTGA
