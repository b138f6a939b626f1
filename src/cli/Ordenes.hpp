// The verbs of imagiro-cli, once their arguments are checked. Each returns
// the exit status and writes its messages to `errores`.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "cli/Cli.hpp"
#include "cli/Conversion.hpp"

namespace imagiro {

// "imagiro-cli: TEXTO" and the pointer to the help; returns kSalidaUso.
int ErrorDeUso(std::ostream& errores, const std::string& texto);

int OrdenInfo(const std::string& ruta, std::ostream& salida, std::ostream& errores);
int OrdenRender(const std::string& ruta, const std::string& destino, std::ostream& errores);
int OrdenMiniatura(const std::string& ruta, const std::string& destino, std::int32_t lado,
                   std::ostream& errores);
int OrdenConvert(const std::string& origen, const std::string& destino, const OpcionesPIC& pic,
                 std::ostream& errores);

}  // namespace imagiro
