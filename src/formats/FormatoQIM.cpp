/*
 * Loads a QIM in file order, header, palette and then pixels, through one file that stays open in
 * the module-wide state. Each step relies on the file position the one before it left, so their
 * order is fixed.
 */
#include "formats/FormatoQIM.hpp"

#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoQIM {

namespace qim = codec::qim;

namespace {
Estado g_estado;
}  // namespace

Estado& estado() { return g_estado; }

void Reiniciar() {
  g_estado.fuente.Descartar();
  g_estado.CabeceraQIM = {};
  g_estado.NombreFuente.clear();
  g_estado.cargada.reset();
}

void CargarQIM(const std::string& nombre) {
  g_estado.NombreFuente = nombre;
  // Emptied first, so a load that stops half-way leaves nothing for the conversions to use.
  g_estado.cargada.reset();
  AbrirQIM();
  LeerCabeceraQIM();
  DibujarQIM();
}

void AbrirQIM() {
  g_estado.fuente.Asignar(g_estado.NombreFuente);
  g_estado.fuente.Abrir(Comprobacion::Desactivada);
  if (ComprobarES(1, g_estado.NombreFuente)) throw EAbandono();
}

void LeerCabeceraQIM() {
  // Unchecked: a short header keeps the bytes it got (the rest reads as 0),
  // and its error stays pending for the palette seek.
  g_estado.CabeceraQIM = qim::LeerCabecera(g_estado.fuente, Comprobacion::Desactivada);
  if (!g_estado.CabeceraQIM.EsQIM()) {
    g_estado.fuente.Descartar();
    // Takes the error a short header may have left pending, so it does not surface in a later
    // check.
    IOResult();
    cajas().Informacion("No es un QIM.");
    throw EAbandono();
  }
  LeerPaletaQIM();
}

void LeerPaletaQIM() {
  PaletaActual.tabla = qim::LeerPaleta(g_estado.fuente);
  RealizarPaleta();
  // The result is not used: drawing goes on after an error reported here.
  ComprobarES(3, g_estado.NombreFuente);
}

void DibujarQIM() {
  const TCabeceraQIM& c = g_estado.CabeceraQIM;
  qim::ComprobarPixeles(g_estado.fuente, c);
  PrepararVisor(g_estado.NombreFuente, c.Ancho(), c.Alto());
  Bitmap bitmap(c.Ancho(), c.Alto());
  bitmap.PaletaAdjunta() = PaletaActual.visual;
  qim::LeerPixeles(g_estado.fuente, bitmap, ProgresoEnIndicador(c.Alto()));
  // Set once all pixels are read, and before the move below gives the bitmap away.
  g_estado.cargada = Cargada{g_estado.fuente.Identidad(), bitmap.PaletaAdjunta()};
  CompletarVisor(std::move(bitmap));
}

void InfoQIM() {
  info().Limpiar();
  for (const codec::Campo& campo : qim::Listar(g_estado.CabeceraQIM)) info().Agregar(campo.Linea());
}

}  // namespace imagiro::FormatoQIM
