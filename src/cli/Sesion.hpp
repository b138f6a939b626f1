// One command over the format modules without a screen: the modules start
// afresh, and every box they show is printed as a message about the file
// the command is working on.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "imagen/Ruta.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro {

class Sesion {
 public:
  explicit Sesion(std::ostream& errores);
  ~Sesion();
  Sesion(const Sesion&) = delete;
  Sesion& operator=(const Sesion&) = delete;

  // Loads a file as the load dispatch does; true when it was drawn.
  bool Cargar(const std::string& ruta, Formato formato);
  // Runs a command whose messages are about `archivo`; true when it ran to
  // its end.
  bool Ejecutar(const std::string& archivo, const std::function<void()>& comando);
  // Runs a converter of the loaded file: a failed write names the target,
  // every other message the source.
  bool Convertir(const std::string& origen, const std::string& destino,
                 const std::function<void(const std::string&)>& convertir);

  VisorSinPantalla& visor() { return entorno_.visor(); }
  CajasSinPantalla& cajas() { return entorno_.cajas; }
  ListaInfoSinPantalla& info() { return entorno_.info; }

 private:
  std::ostream& errores_;
  std::string archivo_;
  EntornoSinPantalla entorno_;
};

}  // namespace imagiro
