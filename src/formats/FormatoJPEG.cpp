/*
 * Runs the shared codec templates with the JPEG source type; a load stores the path, header and
 * identity in one module-wide state, from which listing and conversion work later.
 */
#include "formats/FormatoJPEG.hpp"

#include "codecs/JPEG.hpp"

namespace imagiro::FormatoJPEG {

namespace {
Estado g_estado;
}  // namespace

Estado& estado() { return g_estado; }

void Reiniciar() { g_estado = {}; }

void CargarJPEG(const std::string& nombre) {
  g_estado.NombreFuente = nombre;
  formato_codec::Cargar<codec::jpeg::Origen>(nombre, g_estado.carga);
}

void InfoJPEG() { formato_codec::Listar(g_estado.carga.cabecera); }

void JPEGaQIM(const std::string& destino) {
  formato_codec::AQIM<codec::jpeg::Origen>(g_estado.NombreFuente, g_estado.carga, Formato::JPEG, destino);
}

}  // namespace imagiro::FormatoJPEG
