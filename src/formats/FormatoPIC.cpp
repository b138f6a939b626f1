#include "formats/FormatoPIC.hpp"

#include <cstring>

#include "formats/FormatoQIM.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoPIC {

namespace {
Estado g_estado;
}  // namespace

Estado& estado() { return g_estado; }

void Reiniciar() {
  g_estado.fuente.Descartar();
  g_estado.CabeceraPIC = {};
  g_estado.NombreFuente.clear();
}

void AplicarGiro(const std::uint8_t* imagen, std::uint8_t* guardada) {
  std::memcpy(guardada, imagen + (kFila - kGiro), kGiro);
  std::memcpy(guardada + kGiro, imagen, kFila - kGiro);
}

void DeshacerGiro(const std::uint8_t* guardada, std::uint8_t* imagen) {
  std::memcpy(imagen, guardada + kGiro, kFila - kGiro);
  std::memcpy(imagen + (kFila - kGiro), guardada, kGiro);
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
  g_estado.CabeceraPIC = {};
  g_estado.fuente.LeerBloque(g_estado.CabeceraPIC.data(), kTamCabecera, Comprobacion::Desactivada);
  const auto& c = g_estado.CabeceraPIC;
  if (c[9] != 'P' || c[10] != 'I' || c[11] != 'C') {
    g_estado.fuente.Descartar();
    IOResult();
    cajas().Informacion("No es un PIC.");
    PaletaGrisPIC();
    throw EAbandono();
  }
  PaletaGrisPIC();
}

void PaletaGrisPIC() {
  for (std::size_t i = 0; i < PaletaActual.tabla.size(); ++i) {
    const auto g = static_cast<std::uint8_t>(i);
    PaletaActual.tabla[i] = {g, g, g};
  }
  RealizarPaleta();
  if (ComprobarES(3, g_estado.NombreFuente)) throw EAbandono();
}

void DibujarPIC() {
  PrepararVisor(g_estado.NombreFuente, kLado, kLado);
  Bitmap bitmap(kLado, kLado);
  bitmap.PaletaAdjunta() = PaletaActual.visual;
  porciento().Progress(0);
  std::uint8_t guardada[kFila];
  for (std::int32_t y = 0; y < kLado; ++y) {
    g_estado.fuente.LeerBloque(guardada, kFila);
    DeshacerGiro(guardada, bitmap.Fila(y));
    porciento().Progress(ProgresoPIC(y + 1));
  }
  CompletarVisor(std::move(bitmap));
}

void PICaQIM(const std::string& destino) {
  g_estado.fuente.Asignar(g_estado.NombreFuente);
  g_estado.fuente.Abrir(Comprobacion::Desactivada);
  if (ComprobarES(1, g_estado.NombreFuente)) throw EAbandono();
  Archivo qim;
  qim.Asignar(destino);
  qim.Crear(Comprobacion::Desactivada);
  if (ComprobarES(1, destino)) throw EAbandono();

  g_estado.fuente.Posicionar(kTamCabecera);
  const auto cabecera = codec::qim::CabeceraYPaleta(kLado, kLado, 8, PaletaActual.tabla);
  qim.EscribirBloque(cabecera.data(), cabecera.size());
  porciento().Progress(0);
  porciento().Visible(true);
  std::uint8_t guardada[kFila];
  std::uint8_t fila[kFila];
  for (std::int32_t y = 0; y < kLado; ++y) {
    g_estado.fuente.LeerBloque(guardada, kFila);
    DeshacerGiro(guardada, fila);
    qim.EscribirBloque(fila, kFila);
    porciento().Progress(ProgresoPIC(y + 1));
  }
  porciento().Visible(false);
  qim.Cerrar();
}

}  // namespace imagiro::FormatoPIC
