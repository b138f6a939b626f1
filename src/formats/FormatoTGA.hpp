// Truevision Targa pictures (codecs/TGA.hpp): the module's state, boxes and
// gauge.
#pragma once

#include <string>

#include "codecs/TGA.hpp"
#include "runtime/Archivo.hpp"
#include "imagen/Imagen.hpp"

namespace imagiro::FormatoTGA {

using TCabeceraTGA = codec::tga::Cabecera;

struct Estado {
  TCabeceraTGA CabeceraTGA;
  codec::tga::PaletaTGA PaletaTGA;
  Archivo fuente;
  std::string NombreFuente;
  IdentidadArchivo cargada;  // the file of the last load
};
Estado& estado();
void Reiniciar();

void CargarTGA(const std::string& nombre);
// Opens NombreFuente and reads the header.
void LeerCabeceraTGA();
// PaletaTGA for a colour-mapped or grey image: the colour map, or the grey
// ramp when there is none.
void LeerPaletaTGA();
void DibujarTGA();
void InfoTGA();

void TGAaQIM(const std::string& destino);

}  // namespace imagiro::FormatoTGA
