/*
 * Defines the globals the format modules share, and turns a pending I/O error into one warning
 * through the installed boxes.
 */
#include "pipeline/Estado.hpp"

#include "runtime/Archivo.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro {

TFormatoCargado FormatoCargado;
TPaletaActual PaletaActual;

std::optional<Formato> TFormatoCargado::Primero(std::initializer_list<Formato> orden) const {
  for (Formato f : orden) {
    if ((*this)[f]) return f;
  }
  return std::nullopt;
}

void RealizarPaleta() { PaletaActual.visual = PaletaActual.tabla; }

bool ComprobarES(int codigo, const std::string& nombre_fuente) {
  // IOResult clears the pending error as it returns it, so a second check after the same failure
  // gives false; `codigo` only picks the text.
  if (IOResult() == 0) return false;
  switch (codigo) {
    case 1: InformarES("Can't open file - " + nombre_fuente); break;
    case 2: InformarES("Error closing file - " + nombre_fuente + " - disk may be full"); break;
    case 3: InformarES("Error reading file - " + nombre_fuente); break;
    default: InformarES("Error doing file I/O - " + nombre_fuente); break;
  }
  return true;
}

void InformarES(const std::string& mensaje) { cajas().Advertencia(mensaje); }

void ReiniciarEstadoCompartido() {
  FormatoCargado.Limpiar();
  PaletaActual = {};
  porciento().Reiniciar();
  // Drops an I/O error left pending, which the next check would otherwise report.
  IOResult();
}

}  // namespace imagiro
