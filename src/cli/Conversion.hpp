// One conversion as the GUI runs it: the source loaded, then its converter.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "imagen/Ruta.hpp"

namespace imagiro {

// The choices of a conversion to PIC.
struct OpcionesPIC {
  std::optional<bool> americana;  // the formula; none: europea
  std::string plantilla;          // header template; empty: the usual search
  bool Dadas() const { return americana.has_value() || !plantilla.empty(); }
};

using Conversor = void (*)(const std::string& destino);

// The converter from one format to another; null when there is none.
Conversor ConversorDe(Formato desde, Formato hacia);
std::string SinConversion(Formato desde, Formato hacia);

// Loads `origen` and writes `destino` with `convertir`; the messages go to
// `errores`, each naming its file. True when the target was written.
bool ConvertirArchivo(const std::string& origen, Formato desde, const std::string& destino,
                      Conversor convertir, const OpcionesPIC& pic, std::ostream& errores);

}  // namespace imagiro
