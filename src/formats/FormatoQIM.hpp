// QIM: a 512-byte header, a 768-byte palette, then one palette index per
// pixel, rows top first. The common target of the conversions to QIM and the
// source of the conversions to PCX and PIC.
#pragma once

#include <string>

#include "codecs/QIM.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro::FormatoQIM {

// The header as stored: the bytes of the last header read, with its fields.
using TCabeceraQIM = codec::qim::Cabecera;

struct Estado {
  TCabeceraQIM CabeceraQIM;
  Archivo fuente;  // stays open after a load, past the last row
  std::string NombreFuente;
  std::string plantilla_pic;  // header template for QIM to PIC; empty: the usual search
};
Estado& estado();
void Reiniciar();

void CargarQIM(const std::string& nombre);
void AbrirQIM();
void LeerCabeceraQIM();
void LeerPaletaQIM();
void DibujarQIM();
void InfoQIM();

// Conversions from the loaded QIM image.
void QIMaPCX(const std::string& destino);
void QIMaPIC(const std::string& destino);

}  // namespace imagiro::FormatoQIM
