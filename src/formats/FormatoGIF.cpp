#include "formats/FormatoGIF.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "runtime/Bytes.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoGIF {

namespace {
Estado g_estado;

constexpr std::size_t kMaxNombre = 255;
constexpr std::uint8_t kSeparador = 0x2C;
constexpr std::uint8_t kExtension = 0x21;

// A name whose last component has no dot gets ".gif".
std::string NombreConExtension(const std::string& nombre) {
  const std::size_t barra = nombre.find_last_of("/\\");
  const std::size_t inicio = barra == std::string::npos ? 0 : barra + 1;
  return nombre.find('.', inicio) == std::string::npos ? nombre + ".gif" : nombre;
}

// Reads a colour table of 2^(s+1) entries; the entries past them are black.
int LeerTabla(std::uint8_t campos, Paleta& tabla) {
  const int n = 2 << (campos & 7);
  std::array<std::uint8_t, 768> b{};
  g_estado.fuente.LeerBloque(b.data(), static_cast<std::size_t>(3 * n));
  tabla = {};
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    tabla[k] = {b[3 * k], b[3 * k + 1], b[3 * k + 2]};
  }
  return n;
}

// Skips the sub-blocks of an extension, up to the zero-length one.
void SaltarSubbloques() {
  std::array<std::uint8_t, kTamSubbloque> basura;
  std::uint8_t n = 0;
  for (g_estado.fuente.LeerBloque(&n, 1); n != 0; g_estado.fuente.LeerBloque(&n, 1)) {
    g_estado.fuente.LeerBloque(basura.data(), n);
  }
}

// Reads blocks up to the first image descriptor. Extensions are skipped; any
// other byte (the trailer among them) means the file has no image.
void BuscarImagen() {
  Estado& g = g_estado;
  g.DescriptorGIF = {};
  g.hay_imagen = false;
  for (;;) {
    std::uint8_t b = 0;
    g.fuente.LeerBloque(&b, 1);
    if (b == kExtension) {
      std::uint8_t etiqueta = 0;
      g.fuente.LeerBloque(&etiqueta, 1);
      SaltarSubbloques();
      continue;
    }
    if (b != kSeparador) {
      ErrorGIF(4);
      return;
    }
    std::array<std::uint8_t, 9> d{};
    g.fuente.LeerBloque(d.data(), d.size());
    g.DescriptorGIF = {b, LeerU16(&d[0]), LeerU16(&d[2]), LeerU16(&d[4]), LeerU16(&d[6]), d[8]};
    g.hay_imagen = true;
    return;
  }
}

}  // namespace

Estado& estado() { return g_estado; }

void Reiniciar() {
  g_estado.fuente.Descartar();
  g_estado.~Estado();
  new (&g_estado) Estado();
}

void ErrorGIF(int numero) { g_estado.ultimo_error = numero; }

void SalidaAlVisor() {
  g_estado.escribiendo = false;
  g_estado.destino = nullptr;
}

void CargarGIF(const std::string& nombre) {
  SalidaAlVisor();
  g_estado.NombreFuente = nombre.substr(0, kMaxNombre);
  AbrirGIF(nombre);
  DecodificarGIF();
  g_estado.fuente.Descartar();
  FVerimagen().CopiarImagen(std::move(g_estado.bitmap));
  g_estado.bitmap = {};
  porciento().Progress(100);
  porciento().Visible(false);
  FVerimagen().Mostrar();
}

void AbrirGIF(const std::string& nombre) {
  Estado& g = g_estado;
  const std::string ruta = NombreConExtension(nombre);
  g.fuente.Asignar(ruta);
  g.fuente.Abrir(Comprobacion::Desactivada);
  if (ComprobarES(1, ruta)) {
    ErrorGIF(1);
    throw EAbandono();
  }

  std::array<std::uint8_t, 13> c{};
  const std::size_t leidos = g.fuente.LeerHasta(c.data(), 6);
  g.CabeceraGIF = {};
  std::memcpy(g.CabeceraGIF.Tipo.data(), &c[0], 3);
  std::memcpy(g.CabeceraGIF.Version.data(), &c[3], 3);
  if (leidos < 3 || std::memcmp(&c[0], "GIF", 3) != 0) {
    ErrorGIF(2);
    g.fuente.Descartar();
    cajas().Informacion("No es un GIF.");
    throw EAbandono();
  }
  if (leidos < 6) throw EInOutError(codigo_es::kLecturaTrasFin);
  g.fuente.LeerBloque(&c[6], 7);
  g.CabeceraGIF.AnchoPantalla = LeerU16(&c[6]);
  g.CabeceraGIF.AltoPantalla = LeerU16(&c[8]);
  g.CabeceraGIF.Campos = c[10];
  g.CabeceraGIF.Fondo = c[11];
  g.CabeceraGIF.Aspecto = c[12];

  // Without a global table the picture would take the colours of whatever
  // file came before; it is black instead.
  if (g.CabeceraGIF.Campos & 0x80) {
    g.colores = LeerTabla(g.CabeceraGIF.Campos, g.TablaGlobalGIF);
  } else {
    ErrorGIF(3);
    g.TablaGlobalGIF = {};
  }

  BuscarImagen();
  const std::uint8_t campos = g.DescriptorGIF.Campos;
  g.tabla_local = (campos & 0x80) != 0;
  if (g.tabla_local) g.colores = LeerTabla(campos, g.TablaLocalGIF);
  g.entrelazada = (campos & 0x40) != 0;
  g.pasada = 0;
  if (g.hay_imagen && g.fuente.FinDeArchivo()) ErrorGIF(1);
}

Paleta CrearPaletaGIF() { return g_estado.tabla_local ? g_estado.TablaLocalGIF : g_estado.TablaGlobalGIF; }

void PrepararGIF() {
  Estado& g = g_estado;
  const Paleta paleta = CrearPaletaGIF();
  const std::uint16_t ancho = g.CabeceraGIF.AnchoPantalla;
  const std::uint16_t alto = g.CabeceraGIF.AltoPantalla;
  AjustarVisor(alto, ancho);
  PrepararVisor(g.NombreFuente, ancho, alto);
  detalle::CrearLienzo();
  g.bitmap.PaletaAdjunta() = paleta;
}

void EmitirLineaGIF() {
  Estado& g = g_estado;
  const std::int32_t alto_pantalla = g.bitmap.Alto();
  if (!g.linea_directa && g.fila < alto_pantalla) {
    const auto n = std::min<std::size_t>(g.linea.size(), static_cast<std::size_t>(g.bitmap.Ancho()));
    std::memcpy(g.bitmap.Fila(g.fila), g.linea.data(), n);
  }

  const std::int32_t alto = g.DescriptorGIF.Alto;
  if (g.entrelazada) {
    static constexpr std::int32_t kSalto[4] = {8, 8, 4, 2};
    static constexpr std::int32_t kPrimera[4] = {0, 4, 2, 1};
    g.fila += kSalto[g.pasada];
    while (g.fila >= alto && g.pasada < 3) {
      ++g.pasada;
      g.fila = kPrimera[g.pasada];
    }
  } else {
    ++g.fila;
  }
  g.completa = g.fila >= alto;
  // Rows of a non-interlaced image are final once decoded.
  if (g.escribiendo && !g.entrelazada) detalle::EscribirFilas(std::min(g.fila, alto_pantalla));
}

void InfoGIF() {
  const TCabeceraGIF& c = g_estado.CabeceraGIF;
  const TDescriptorGIF& d = g_estado.DescriptorGIF;
  info().Limpiar();
  info().Agregar("Tipo : " + std::string(c.Tipo.data(), 3));
  info().Agregar("Versión : " + std::string(c.Version.data(), 3));
  info().Agregar("Posición izda.de la imagen : " + std::to_string(d.Izquierda));
  info().Agregar("Posición superior de la imagen : " + std::to_string(d.Arriba));
  info().Agregar("Ancho de la imagen : " + std::to_string(d.Ancho));
  info().Agregar("Alto de la imagen : " + std::to_string(d.Alto));
  info().Agregar("Ancho de la pantalla : " + std::to_string(c.AnchoPantalla));
  info().Agregar("Alto de la pantalla : " + std::to_string(c.AltoPantalla));
  info().Agregar("Indice del color de fondo : " + std::to_string(c.Fondo));
}

namespace detalle {

void CrearLienzo() {
  Estado& g = g_estado;
  g.bitmap = {};
  g.bitmap = Bitmap(g.CabeceraGIF.AnchoPantalla, g.CabeceraGIF.AltoPantalla);
  if (g.CabeceraGIF.Fondo != 0) {
    std::memset(g.bitmap.Datos(), g.CabeceraGIF.Fondo, g.bitmap.Paso() * static_cast<std::size_t>(g.bitmap.Alto()));
  }
}

std::uint8_t* DestinoLinea() {
  Estado& g = g_estado;
  g.linea_directa = g.fila < g.bitmap.Alto() && g.DescriptorGIF.Ancho <= g.bitmap.Ancho();
  return g.linea_directa ? g.bitmap.Fila(g.fila) : g.linea.data();
}

void EscribirFilas(std::int32_t hasta) {
  Estado& g = g_estado;
  const auto ancho = static_cast<std::size_t>(g.bitmap.Ancho());
  for (; g.filas_escritas < hasta; ++g.filas_escritas) {
    g.destino->EscribirBloque(g.bitmap.Fila(g.filas_escritas), ancho);
  }
}

}  // namespace detalle

}  // namespace imagiro::FormatoGIF
