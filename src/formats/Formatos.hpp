// The six format modules behind one table, for the load dispatch, the
// information command and the conversions of the GUI and the CLI.
#pragma once

#include <string>
#include <string_view>

#include "pipeline/Ruta.hpp"

namespace imagiro {

struct ModuloFormato {
  Formato formato;
  void (*Cargar)(const std::string& nombre);
  void (*Info)();                            // null: the format has no listing
  void (*AQIM)(const std::string& destino);  // null: no conversion to QIM
  std::string_view titulo_info;              // caption of the information window
};

const ModuloFormato& ModuloDe(Formato f);

// Every module back to its start-up state.
void ReiniciarModulos();

}  // namespace imagiro
