// Windows and OS/2 bitmaps (codecs/BMP.hpp): the module's state, boxes and
// gauge. Indexed images are drawn as a Bitmap; 16, 24 and 32 bits as an
// ImagenColor, without moving the gauge.
#pragma once

#include <string>

#include "codecs/BMP.hpp"
#include "runtime/Archivo.hpp"
#include "imagen/Imagen.hpp"

namespace imagiro::FormatoBMP {

using TCabeceraBMP = codec::bmp::Cabecera;
using codec::bmp::Geometria;

struct Estado {
  TCabeceraBMP CabeceraBMP;
  Paleta TablaColoresBMP{};  // the colours of the last table read
  Archivo fuente;  // opened by LeerCabeceraBMP, closed after the pixels
  std::string NombreFuente;
  IdentidadArchivo cargada;  // the file of the last load
};
Estado& estado();
void Reiniciar();

void CargarBMP(const std::string& nombre);
// Opens NombreFuente through the module's file and reads the header; a file
// that does not start with "BM" is refused.
void LeerCabeceraBMP();
// Refuses, with a clear message, what the module cannot draw.
Geometria ComprobarCabecera();
void InfoBMP();

// The renderers: viewer set-up, the picture, viewer completion.
void DibujarIndexada(const Geometria& g);
void DibujarColor(const Geometria& g);

void BMPaQIM(const std::string& destino);

}  // namespace imagiro::FormatoBMP
