#include "formats/FormatoQIM.hpp"

#include <algorithm>

#include "runtime/Bytes.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"
#include "real48/Real48.hpp"

namespace imagiro::FormatoQIM {

namespace {
Estado g_estado;
// Rows are read in blocks of about this many bytes when they lie end to end
// in the bitmap.
constexpr std::size_t kBloqueLectura = 4u << 20;
}  // namespace

std::int32_t TCabeceraQIM::Offset() const { return LeerI32(&bytes[2]); }
std::int32_t TCabeceraQIM::Ancho() const { return LeerI32(&bytes[6]); }
std::int32_t TCabeceraQIM::Alto() const { return LeerI32(&bytes[10]); }

Estado& estado() { return g_estado; }

void Reiniciar() {
  g_estado.fuente.Descartar();
  g_estado.CabeceraQIM = {};
  g_estado.NombreFuente.clear();
  g_estado.plantilla_pic.clear();
}

void CargarQIM(const std::string& nombre) {
  g_estado.NombreFuente = nombre;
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
  g_estado.CabeceraQIM = {};
  g_estado.fuente.LeerBloque(g_estado.CabeceraQIM.bytes.data(), kTamCabecera,
                             Comprobacion::Desactivada);
  if (g_estado.CabeceraQIM.Tipo1() != 'Q' || g_estado.CabeceraQIM.Tipo2() != 'I') {
    g_estado.fuente.Descartar();
    IOResult();
    cajas().Informacion("No es un QIM.");
    throw EAbandono();
  }
  LeerPaletaQIM();
}

void LeerPaletaQIM() {
  g_estado.fuente.Posicionar(kTamCabecera);
  g_estado.fuente.LeerBloque(PaletaActual.tabla.data(), sizeof PaletaActual.tabla);
  RealizarPaleta();
  ComprobarES(3, g_estado.NombreFuente);
}

void DibujarQIM() {
  const TCabeceraQIM& c = g_estado.CabeceraQIM;
  const std::int32_t ancho = c.Ancho();
  const std::int32_t alto = c.Alto();
  ComprobarDimensiones(ancho, alto);
  const auto bytes_pixeles = static_cast<std::uint64_t>(ancho) * static_cast<std::uint64_t>(alto);
  // A file too short for its pixels fails as its last row read would, but
  // before the bitmap is allocated.
  if (g_estado.fuente.Tamano() < kInicioPixeles + bytes_pixeles) {
    throw EInOutError(codigo_es::kLecturaTrasFin);
  }

  PrepararVisor(g_estado.NombreFuente, ancho, alto);
  Bitmap bitmap(ancho, alto);
  bitmap.PaletaAdjunta() = PaletaActual.visual;
  const Real48 paso = PasoProgreso(alto);
  porciento().Progress(0);

  const auto fila = static_cast<std::size_t>(ancho);
  const bool seguidas = bitmap.Paso() == fila;
  const auto filas_por_bloque =
      static_cast<std::int32_t>(std::max<std::size_t>(1, kBloqueLectura / std::max<std::size_t>(fila, 1)));
  for (std::int32_t y = 0; y < alto; ++y) {
    if (!seguidas) {
      g_estado.fuente.LeerBloque(bitmap.Fila(y), fila);
    } else if (y % filas_por_bloque == 0) {
      const auto n = static_cast<std::size_t>(std::min(filas_por_bloque, alto - y));
      g_estado.fuente.LeerBloque(bitmap.Fila(y), n * fila);
    }
    porciento().Progress(ValorProgreso(paso, y + 1));
  }
  CompletarVisor(std::move(bitmap));
}

void InfoQIM() {
  const TCabeceraQIM& c = g_estado.CabeceraQIM;
  info().Limpiar();
  info().Agregar(std::string("Tipo (1) : ") + c.Tipo1());
  info().Agregar(std::string("Tipo (2) : ") + c.Tipo2());
  info().Agregar("Offset : " + std::to_string(c.Offset()));
  info().Agregar("ancho : " + std::to_string(c.Ancho()));
  info().Agregar("alto : " + std::to_string(c.Alto()));
  info().Agregar("Bits por pixel : " + std::to_string(c.BitsPorPixel()));
}

std::array<std::uint8_t, kInicioPixeles> CabeceraYPaleta(std::int32_t ancho, std::int32_t alto,
                                                         std::uint8_t bits_por_pixel,
                                                         const Paleta& paleta) {
  std::array<std::uint8_t, kInicioPixeles> b{};
  b[0] = 'Q';
  b[1] = 'I';
  PonerI32(&b[2], static_cast<std::int32_t>(kInicioPixeles));
  PonerI32(&b[6], ancho);
  PonerI32(&b[10], alto);
  b[14] = bits_por_pixel;
  for (std::size_t i = 0; i < paleta.size(); ++i) {
    b[kTamCabecera + 3 * i] = paleta[i].r;
    b[kTamCabecera + 3 * i + 1] = paleta[i].g;
    b[kTamCabecera + 3 * i + 2] = paleta[i].b;
  }
  return b;
}

}  // namespace imagiro::FormatoQIM
