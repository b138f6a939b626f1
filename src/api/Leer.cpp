/*
 * Turns a codec's result into an Imagen, or lists just the header fields, going by the file's name
 * unless a format is given.
 */
#include <memory>
#include <utility>

#include "api/Datos.hpp"
#include "codecs/Codecs.hpp"

namespace imagiro {

Imagen Leer(const std::string& ruta) { return Leer(ruta, codec::FormatoConocido(ruta)); }

Imagen Leer(const std::string& ruta, Formato formato) {
  codec::Leido leido = codec::Leer(formato, ruta);
  // The pixels are moved, not copied, into the shared data.
  return Imagen(std::make_shared<const Imagen::Datos>(
      Imagen::Datos{leido.formato, std::move(leido.imagen), Campos(leido.cabecera)}));
}

std::vector<Campo> LeerCabecera(const std::string& ruta) {
  return Campos(codec::Listar(codec::FormatoConocido(ruta), ruta));
}

}  // namespace imagiro
