// The format modules behind one table, for the load dispatch, the
// information command and the conversions of the GUI and the CLI.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "codecs/Codec.hpp"
#include "imagen/Ruta.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro {

struct ModuloFormato {
  Formato formato;
  void (*Cargar)(const std::string& nombre);
  void (*Info)();                            // null: the format has no listing
  void (*AQIM)(const std::string& destino);  // null: no conversion to QIM
  std::string_view titulo_info;              // caption of the information window
  // The header listing read from a file without decoding its picture; null:
  // the listing comes from a load.
  codec::Listado (*Listar)(Archivo& fuente);
};

const ModuloFormato& ModuloDe(Formato f);

// Loads a file as the load dispatch does: the gauge shown, then
// `al_empezar`, what a screen does there (the GUI replaces its viewer and
// closes its dialog), the flags cleared, the load entry of `f` run inside the
// command boundary, its flag set when it ran to its end, the gauge hidden.
// With no format, nothing is loaded and no flag is set. True when the load
// ran to its end.
bool CargarFormato(std::optional<Formato> f, const std::string& ruta,
                   const std::function<void()>& al_empezar = {});

// Every module back to its start-up state.
void ReiniciarModulos();

}  // namespace imagiro
