// Many conversions into one folder, side by side.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/Conversion.hpp"

namespace imagiro {

struct Lote {
  std::vector<std::string> origenes;
  std::string carpeta;
  Formato hacia = Formato::QIM;
  OpcionesPIC pic;
  int trabajos = 1;
  bool barra = false;  // a progress bar on `errores`, which is a terminal
};

// Where a source goes: its name in the folder, with the extension of the
// format in the case of its own (GATO.PCX to GATO.QIM, gato.pcx to gato.qim).
std::string DestinoEnCarpeta(const std::string& origen, const std::string& carpeta, Formato hacia);

// Converts every source, each written whole or not at all; one line on
// `errores` for each that fails, and the others go on. The format modules
// keep their state in the process, so each job is a process of its own that
// takes the next file when it is done with one. Returns the exit status: 0
// when every file was written, 1 otherwise.
int ConvertirLote(const Lote& lote, std::ostream& errores);

}  // namespace imagiro
