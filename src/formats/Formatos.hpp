// The six format modules behind one table, for the load dispatch, the
// information command and the conversions of the GUI and the CLI.
#pragma once

#include <string>
#include <string_view>

#include "imagen/Ruta.hpp"

namespace imagiro {

struct ModuloFormato {
  Formato formato;
  void (*Cargar)(const std::string& nombre);
  void (*Info)();                            // null: the format has no listing
  void (*AQIM)(const std::string& destino);  // null: no conversion to QIM
  std::string_view titulo_info;              // caption of the information window
  // Null, or whether the last load failed with its header read whole (a
  // damaged picture, or none): its listing still stands.
  bool (*SoloCabecera)();
};

const ModuloFormato& ModuloDe(Formato f);

// Loads a file as the load dispatch does, without a screen of its own: the
// gauge shown, the flags cleared, the load entry run inside the command
// boundary, its flag set when it ran to its end, the gauge hidden. True when
// the file was drawn.
bool CargarFormato(Formato f, const std::string& ruta);

// Every module back to its start-up state.
void ReiniciarModulos();

}  // namespace imagiro
