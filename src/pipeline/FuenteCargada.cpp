#include "pipeline/FuenteCargada.hpp"

#include <string>

#include "runtime/Errores.hpp"

namespace imagiro {

namespace {
[[noreturn]] void HaCambiado(Formato formato) {
  throw EImagenNoValida("La imagen " + std::string(NombreDeFormato(formato)) +
                        " ha cambiado desde que se cargó");
}
}  // namespace

void ComprobarMismaFuente(const Archivo& fuente, const IdentidadArchivo& cargada, Formato formato) {
  if (fuente.Identidad() != cargada) HaCambiado(formato);
}

void ComprobarMismaFuenteOCerrar(Archivo& fuente, const IdentidadArchivo& cargada, Formato formato) {
  if (fuente.Identidad() != cargada) {
    fuente.Descartar();
    HaCambiado(formato);
  }
}

namespace detalle {
void SinImagenCargada(Formato formato) {
  throw EImagenNoValida("No hay ninguna imagen " + std::string(NombreDeFormato(formato)) + " cargada");
}
}  // namespace detalle

}  // namespace imagiro
