// GIF: the module over the GIF codec. The first image is shown over the
// logical screen, which is filled with the background first; a damaged file
// shows the rows decoded so far and says so.
#pragma once

#include <cstdint>
#include <string>

#include "codecs/GIF.hpp"
#include "real48/Real48.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro::FormatoGIF {

struct Estado {
  // CabeceraGIF, DescriptorGIF, TablaGlobalGIF, TablaLocalGIF and the flags
  // of the last file opened.
  codec::gif::Encabezados abiertos;
  std::string NombreFuente;  // the whole path
  Archivo fuente;
  IdentidadArchivo identidad;  // the file last loaded, for GIFaQIM

  Real48 paso;               // of the gauge, per row
  std::uint8_t minimo = 0;   // LZW minimum code size of the last image
  int ultimo_error = 0;      // number of the last check reported to ErrorGIF
  bool danada = false;       // the last decoding stopped on broken or missing data
  // The picture: the logical screen, one palette index per pixel.
  Bitmap bitmap;
};
Estado& estado();
void Reiniciar();

void CargarGIF(const std::string& nombre);
void AbrirGIF(const std::string& nombre);
// Decodes the image into the picture, moving the gauge; in drawing mode it
// prepares the viewer first. `fila_hecha`, when given, after each row with
// the rows done.
void DecodificarGIF(bool dibujando = true, const codec::Progreso& fila_hecha = {});
void PrepararGIF();
Paleta CrearPaletaGIF();
// A row of the picture is complete: the gauge moves.
void EmitirLineaGIF(std::int32_t filas);
void ErrorGIF(int numero);
void InfoGIF();
void GIFaQIM(const std::string& destino);
// Drops the picture a conversion abandoned half-way left behind (the open
// dialog calls it on showing).
void SalidaAlVisor();

}  // namespace imagiro::FormatoGIF
