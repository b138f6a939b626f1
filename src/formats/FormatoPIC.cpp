#include "formats/FormatoPIC.hpp"

#include "codecs/QIM.hpp"
#include "codecs/RampaGris.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/FuenteCargada.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoPIC {

namespace pic = codec::pic;

namespace {
Estado g_estado;

void ProgresoTrasFilas(std::int32_t filas) { porciento().Progress(ProgresoPIC(filas)); }
}  // namespace

Estado& estado() { return g_estado; }

void Reiniciar() {
  g_estado.fuente.Descartar();
  g_estado.CabeceraPIC = {};
  g_estado.NombreFuente.clear();
  g_estado.cargada.reset();
}

std::int32_t ProgresoPIC(std::int32_t filas) {
  // filas × 0.1953125 is filas × 25 / 128 exactly, so integers give the
  // rounding of the extended-precision product without its cost per row.
  const std::int32_t n = filas * 25;
  std::int32_t q = n / 128;
  const std::int32_t resto = n % 128;
  if (resto > 64 || (resto == 64 && q % 2 != 0)) ++q;
  return q;
}

void CargarPIC(const std::string& nombre) {
  g_estado.NombreFuente = nombre;
  g_estado.cargada.reset();
  AbrirPIC();
  LeerCabeceraPIC();
  DibujarPIC();
}

void AbrirPIC() {
  g_estado.fuente.Asignar(g_estado.NombreFuente);
  g_estado.fuente.Abrir(Comprobacion::Desactivada);
  if (ComprobarES(1, g_estado.NombreFuente)) {
    // Every load attempt leaves the grey palette behind, this one too.
    PaletaGrisPIC();
    throw EAbandono();
  }
}

void LeerCabeceraPIC() {
  // Unchecked: a short header keeps the bytes it got, and its error stays
  // pending for PaletaGrisPIC. The bytes it did not get are zero, so that the
  // letters of an earlier file cannot pass for this one's.
  g_estado.CabeceraPIC = pic::LeerCabecera(g_estado.fuente, Comprobacion::Desactivada);
  if (!pic::EsPIC(g_estado.CabeceraPIC)) {
    g_estado.fuente.Descartar();
    IOResult();
    cajas().Informacion("No es un PIC.");
    PaletaGrisPIC();
    throw EAbandono();
  }
  PaletaGrisPIC();
}

void PaletaGrisPIC() {
  PaletaActual.tabla = codec::RampaGris();
  RealizarPaleta();
  if (ComprobarES(3, g_estado.NombreFuente)) throw EAbandono();
}

void DibujarPIC() {
  PrepararVisor(g_estado.NombreFuente, pic::kLado, pic::kLado);
  Bitmap bitmap(pic::kLado, pic::kLado);
  bitmap.PaletaAdjunta() = PaletaActual.visual;
  porciento().Progress(0);
  pic::LeerFilas(g_estado.fuente, bitmap, ProgresoTrasFilas);
  g_estado.cargada = g_estado.fuente.Identidad();
  CompletarVisor(std::move(bitmap));
}

void PICaQIM(const std::string& destino) {
  Estado& e = g_estado;
  const IdentidadArchivo cargada = ComprobarCargada(e.cargada, Formato::PIC);
  e.fuente.Asignar(e.NombreFuente);
  e.fuente.Abrir(Comprobacion::Desactivada);
  if (ComprobarES(1, e.NombreFuente)) throw EAbandono();
  ComprobarMismaFuente(e.fuente, cargada, Formato::PIC);
  // The palette of every PIC, whatever was loaded since.
  codec::qim::Escritor qim(destino, pic::kLado, pic::kLado, 8, codec::RampaGris(), Comprobacion::Desactivada);
  if (ComprobarES(1, destino)) throw EAbandono();

  e.fuente.Posicionar(pic::kTamCabecera);
  porciento().Progress(0);
  porciento().Visible(true);
  std::uint8_t guardada[pic::kFila];
  std::uint8_t fila[pic::kFila];
  for (std::int32_t y = 0; y < pic::kLado; ++y) {
    e.fuente.LeerBloque(guardada, pic::kFila);
    pic::DeshacerGiro(guardada, fila);
    qim.EscribirFila(fila);
    ProgresoTrasFilas(y + 1);
  }
  porciento().Visible(false);
  qim.Terminar();
}

}  // namespace imagiro::FormatoPIC
