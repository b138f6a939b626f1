/*
 * Gives the codec modules their open, listing and QIM steps without state of its own: callers pass
 * in the file, and a failed open leaves by EAbandono.
 */
#include "formats/FormatoCodec.hpp"

#include "pipeline/Estado.hpp"
#include "runtime/Errores.hpp"

namespace imagiro::formato_codec {

void Abrir(Archivo& fuente, const std::string& nombre) {
  fuente.Asignar(nombre);
  fuente.Abrir(Comprobacion::Desactivada);
  if (ComprobarES(1, nombre)) throw EAbandono();
}

void Listar(const codec::Listado& listado) {
  info().Limpiar();
  for (const codec::Campo& campo : listado) info().Agregar(campo.Linea());
}

void EscribirQIM(const std::string& destino, const codec::Picture& imagen) {
  if (const auto* color = std::get_if<ImagenColor>(&imagen)) {
    QIMCuantizadoConIndicador(destino, *color);
  } else {
    // Any alternative other than Bitmap would make std::get throw.
    codec::qim::Escribir(destino, std::get<Bitmap>(imagen));
  }
}

}  // namespace imagiro::formato_codec
