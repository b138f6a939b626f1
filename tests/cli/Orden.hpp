// Running imagiro-cli in the test process.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.hpp"

namespace imagiro::prueba {

struct ResultadoCli {
  int estado = 0;
  std::string salida, errores;
};

// The streams are new in each call, so a result holds the text of one run and can be compared
// whole.
inline ResultadoCli Ejecutar(const std::vector<std::string>& args) {
  std::ostringstream salida, errores;
  const int estado = EjecutarCli(args, salida, errores);
  return {estado, salida.str(), errores.str()};
}

}  // namespace imagiro::prueba
