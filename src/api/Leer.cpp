#include <memory>

#include "api/Datos.hpp"
#include "codecs/Codecs.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {

namespace {

Formato FormatoConocido(const std::string& ruta) {
  const auto formato = FormatoDeRuta(ruta);
  if (!formato) throw EImagenNoValida("formato desconocido: " + ruta);
  return *formato;
}

}  // namespace

Imagen Leer(const std::string& ruta) { return Leer(ruta, FormatoConocido(ruta)); }

Imagen Leer(const std::string& ruta, Formato formato) {
  codec::Leido leido = codec::Leer(formato, ruta);
  return Imagen(std::make_shared<const Imagen::Datos>(
      Imagen::Datos{leido.formato, std::move(leido.imagen), Campos(leido.cabecera)}));
}

std::vector<Campo> LeerCabecera(const std::string& ruta) {
  return Campos(codec::Listar(FormatoConocido(ruta), ruta));
}

}  // namespace imagiro
