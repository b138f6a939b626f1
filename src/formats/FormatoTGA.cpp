/*
 * Loads a TGA picture into one module-wide state and hands it to the viewer: the header comes
 * first, then the palette unless the image is true colour, then the pixels, all read from the same
 * open file. Header and palette stay in the state after the file is closed, and the listing is
 * made from that header.
 */
#include "formats/FormatoTGA.hpp"

#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoTGA {

namespace {
Estado g_estado;
}  // namespace

Estado& estado() { return g_estado; }

void Reiniciar() {
  g_estado.fuente.Descartar();
  g_estado.CabeceraTGA = {};
  g_estado.PaletaTGA = {};
  g_estado.NombreFuente.clear();
  g_estado.cargada = {};
}

void CargarTGA(const std::string& nombre) {
  g_estado.NombreFuente = nombre;
  LeerCabeceraTGA();
  // Taken while the file is open; TGAaQIM checks the file it reopens by name against this
  // identity.
  g_estado.cargada = g_estado.fuente.Identidad();
  const codec::tga::Disposicion d = codec::tga::Examinar(g_estado.CabeceraTGA);
  if (d.clase == codec::tga::Clase::SinDatos) {
    cajas().Consola("No hay datos de imagen");
  } else {
    if (d.clase != codec::tga::Clase::Color) LeerPaletaTGA();
    DibujarTGA();
  }
  g_estado.fuente.Cerrar();
}

void LeerCabeceraTGA() {
  g_estado.fuente.Asignar(g_estado.NombreFuente);
  g_estado.fuente.Abrir(Comprobacion::Desactivada);
  // With the automatic check off, a failed open is picked up here, so it is reported under the
  // file's name and ends the command before the header is read.
  if (ComprobarES(1, g_estado.NombreFuente)) throw EAbandono();
  g_estado.CabeceraTGA = codec::tga::LeerCabecera(g_estado.fuente);
}

void LeerPaletaTGA() {
  g_estado.PaletaTGA = codec::tga::LeerPaleta(g_estado.fuente, g_estado.CabeceraTGA);
}

void DibujarTGA() {
  const TCabeceraTGA& c = g_estado.CabeceraTGA;
  const codec::tga::Disposicion d = codec::tga::Examinar(c);
  PrepararVisor(g_estado.NombreFuente, c.Ancho(), c.Alto());
  if (d.clase == codec::tga::Clase::Color) {
    CompletarVisor(codec::tga::LeerColor(g_estado.fuente, c, ProgresoEnIndicador(c.Alto())));
  } else {
    CompletarVisor(
        codec::tga::LeerIndices(g_estado.fuente, c, g_estado.PaletaTGA, ProgresoEnIndicador(c.Alto())));
  }
}

void InfoTGA() {
  info().Limpiar();
  for (const codec::Campo& campo : codec::tga::Listar(g_estado.CabeceraTGA)) info().Agregar(campo.Linea());
}

}  // namespace imagiro::FormatoTGA
