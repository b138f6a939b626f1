/*
 * Runs the shared codec templates with the PNG source type, over one module-wide state.
 */
#include "formats/FormatoPNG.hpp"

#include "codecs/PNG.hpp"

namespace imagiro::FormatoPNG {

namespace {
Estado g_estado;
}  // namespace

Estado& estado() { return g_estado; }

void Reiniciar() { g_estado = {}; }

void CargarPNG(const std::string& nombre) {
  // Stored before decoding, so the path names the file last tried, even if its load fails.
  g_estado.NombreFuente = nombre;
  formato_codec::Cargar<codec::png::Origen>(nombre, g_estado.carga);
}

void InfoPNG() { formato_codec::Listar(g_estado.carga.cabecera); }

void PNGaQIM(const std::string& destino) {
  formato_codec::AQIM<codec::png::Origen>(g_estado.NombreFuente, g_estado.carga, Formato::PNG, destino);
}

}  // namespace imagiro::FormatoPNG
