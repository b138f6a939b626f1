// QIM: a 512-byte header, a 768-byte palette, then one palette index per
// pixel, rows top first. The common target of the conversions to QIM and the
// source of the conversions to PCX and PIC.
#pragma once

#include <optional>
#include <string>

#include "codecs/PIC.hpp"
#include "codecs/QIM.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro::FormatoQIM {

// The header as stored: the bytes of the last header read, with its fields.
using TCabeceraQIM = codec::qim::Cabecera;

// What the conversions need of the picture last drawn: the file it came
// from, to tell it from a replaced one, and its own palette.
struct Cargada {
  IdentidadArchivo identidad;
  Paleta paleta{};
};

struct Estado {
  TCabeceraQIM CabeceraQIM;
  Archivo fuente;  // stays open after a load, past the last row
  std::string NombreFuente;
  std::optional<Cargada> cargada;  // empty until a load runs to its end
};
Estado& estado();
void Reiniciar();

void CargarQIM(const std::string& nombre);
void AbrirQIM();
void LeerCabeceraQIM();
void LeerPaletaQIM();
void DibujarQIM();
void InfoQIM();

// Conversions from the loaded QIM image. Without a loaded QIM, or when its
// file has changed since, they refuse and write nothing.
void QIMaPCX(const std::string& destino);

struct OpcionesPIC {
  std::optional<codec::pic::Formula> formula;  // none: the Yes/No box asks
  std::string plantilla;  // the header template; empty: "piccabec.era" of the
                          // current folder, else the installed one
};
void QIMaPIC(const std::string& destino);
void QIMaPIC(const std::string& destino, const OpcionesPIC& opciones);

// The PIC header template that comes with the program.
std::string PlantillaInstalada();

}  // namespace imagiro::FormatoQIM
