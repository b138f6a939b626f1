/*
 * Refuses by exception a conversion whose source differs from the loaded file, and holds at most
 * one lent picture in a global slot, which the next TomarPrestado empties whether or not the size
 * fits.
 */
#include "pipeline/FuenteCargada.hpp"

#include <string>

#include "runtime/Errores.hpp"

namespace imagiro {

namespace {
std::optional<ImagenColor> g_prestado;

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
    // HaCambiado throws and does not come back, so the source has to be let go first.
    fuente.Descartar();
    HaCambiado(formato);
  }
}

namespace detalle {
void SinImagenCargada(Formato formato) {
  throw EImagenNoValida("No hay ninguna imagen " + std::string(NombreDeFormato(formato)) + " cargada");
}
}  // namespace detalle

void PrestarColor(ImagenColor imagen) { g_prestado = std::move(imagen); }

void RetirarPrestamo() { g_prestado.reset(); }

std::optional<ImagenColor> TomarPrestado(std::int32_t ancho, std::int32_t alto) {
  std::optional<ImagenColor> prestado;
  if (g_prestado && g_prestado->Ancho() == ancho && g_prestado->Alto() == alto) prestado = std::move(g_prestado);
  // Moving from an optional leaves it engaged, so the slot is emptied here; a picture of another
  // size is dropped too.
  g_prestado.reset();
  return prestado;
}

}  // namespace imagiro
