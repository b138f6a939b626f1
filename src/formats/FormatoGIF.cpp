/*
 * Decodes a GIF's image either into the viewer or into a QIM file, working on one static state.
 * Both paths open the source, read the headers into abiertos and stop if there is no image, then
 * share DecodificarGIF, which fills the bitmap, moves the gauge and leaves the outcome in danada.
 * That flag is set rather than thrown, so CargarGIF can show a damaged picture before reporting
 * it, while GIFaQIM ends without finishing its target. GIFaQIM relies on the name and identity
 * left by an earlier load.
 */
#include "formats/FormatoGIF.hpp"

#include <algorithm>
#include <new>
#include <optional>

#include "pipeline/FuenteCargada.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "codecs/QIM.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoGIF {

namespace {
Estado g_estado;

// A name whose last component has no dot gets ".gif".
std::string NombreConExtension(const std::string& nombre) {
  // The dot is sought only after the last separator: "v1.2/gato" becomes "v1.2/gato.gif", while
  // "gato." stays as it is.
  const std::size_t barra = nombre.find_last_of("/\\");
  const std::size_t inicio = barra == std::string::npos ? 0 : barra + 1;
  return nombre.find('.', inicio) == std::string::npos ? nombre + ".gif" : nombre;
}

void AbrirArchivo(const std::string& nombre) {
  const std::string ruta = NombreConExtension(nombre);
  g_estado.fuente.Asignar(ruta);
  g_estado.fuente.Abrir(Comprobacion::Desactivada);
  if (ComprobarES(1, ruta)) {
    ErrorGIF(1);
    throw EAbandono();
  }
}

// Everything up to the image data; a file that is not a GIF ends the command
// with its one message.
void LeerEncabezados() {
  Estado& g = g_estado;
  try {
    g.abiertos = codec::gif::LeerEncabezados(g.fuente, ErrorGIF);
  } catch (const codec::gif::ENoEsGIF& e) {
    g.fuente.Descartar();
    cajas().Informacion(e.what());
    throw EAbandono();
  }
}

// Ends the command with one message about the file, writing nothing.
[[noreturn]] void Terminar(const std::string& mensaje) {
  g_estado.fuente.Descartar();
  g_estado.bitmap = {};
  cajas().Informacion(mensaje);
  throw EAbandono();
}

void ComprobarImagen() {
  if (!g_estado.abiertos.hay_imagen) Terminar(codec::gif::MensajeSinImagen(g_estado.NombreFuente));
}

}  // namespace

Estado& estado() { return g_estado; }

void Reiniciar() {
  g_estado.fuente.Descartar();
  // Destroyed and rebuilt in place, so every field returns to its initial value at the same
  // address.
  g_estado.~Estado();
  new (&g_estado) Estado();
}

void ErrorGIF(int numero) { g_estado.ultimo_error = numero; }

void SalidaAlVisor() { g_estado.bitmap = {}; }

void CargarGIF(const std::string& nombre) {
  Estado& g = g_estado;
  SalidaAlVisor();
  g.NombreFuente = nombre;
  g.identidad = {};
  g.ultimo_error = 0;
  AbrirGIF(nombre);
  ComprobarImagen();
  DecodificarGIF();
  // Set only once decoding has returned, and before the file is discarded; a load that throws
  // earlier leaves the identity empty.
  g.identidad = g.fuente.Identidad();
  g.fuente.Descartar();
  FVerimagen().CopiarImagen(std::move(g.bitmap));
  g.bitmap = {};
  porciento().Progress(100);
  porciento().Visible(false);
  FVerimagen().Mostrar();
  if (g.danada) Terminar(codec::gif::MensajeDanada(g.NombreFuente));
}

void AbrirGIF(const std::string& nombre) {
  AbrirArchivo(nombre);
  LeerEncabezados();
}

Paleta CrearPaletaGIF() { return codec::gif::FondoDe(g_estado.abiertos).paleta; }

void PrepararGIF() {
  Estado& g = g_estado;
  const std::uint16_t ancho = g.abiertos.cabecera.AnchoPantalla;
  const std::uint16_t alto = g.abiertos.cabecera.AltoPantalla;
  AjustarVisor(alto, ancho);
  PrepararVisor(g.NombreFuente, ancho, alto);
  g.bitmap = {};
  g.bitmap = codec::gif::Lienzo(g.abiertos);
}

void DecodificarGIF(bool dibujando, const codec::Progreso& fila_hecha) {
  Estado& g = g_estado;
  if (dibujando) {
    PrepararGIF();
  } else {
    g.bitmap = codec::gif::Lienzo(g.abiertos);
  }
  codec::gif::Decodificador decodificador(ErrorGIF);
  const bool con_datos = decodificador.LeerMinimo(g.fuente);
  g.minimo = decodificador.Minimo();
  g.paso = PasoProgreso(g.abiertos.cabecera.AltoPantalla);
  porciento().Visible(true);
  porciento().Progress(0);
  const auto fila = [&](std::int32_t filas) {
    EmitirLineaGIF(filas);
    if (fila_hecha) fila_hecha(filas);
  };
  // With no data the decoder is not run, and the bitmap stays the bare canvas.
  g.danada = !con_datos || !decodificador.Decodificar(g.fuente, g.abiertos, g.bitmap, fila);
}

void EmitirLineaGIF(std::int32_t filas) {
  // Computed from the total row count, so rounding does not build up: a step of 0.5 after 50 rows
  // gives 25. The cap of 101 is applied before narrowing to 32 bits.
  const long double v = static_cast<long double>(g_estado.paso.Valor()) * static_cast<long double>(filas);
  porciento().Progress(static_cast<std::int32_t>(std::min<std::int64_t>(RedondearPar(v), 101)));
}

void InfoGIF() {
  info().Limpiar();
  for (const codec::Campo& campo : codec::gif::ListadoDe(g_estado.abiertos)) info().Agregar(campo.Linea());
}

void GIFaQIM(const std::string& destino) {
  Estado& g = g_estado;
  AbrirArchivo(g.NombreFuente);
  ComprobarMismaFuenteOCerrar(g.fuente, g.identidad, Formato::GIF);
  LeerEncabezados();
  ComprobarImagen();
  PaletaActual.tabla = CrearPaletaGIF();
  porciento().Progress(0);
  // Rows go to the target as they become final: each one as it is decoded
  // when the image is not interlaced, all at the end when it is. The header
  // waits for the code size. A damaged file leaves nothing behind.
  std::optional<codec::qim::Escritor> qim;
  std::int32_t escritas = 0;
  // Takes a running total, not an increment: with 3 rows written, a total of 5 writes rows 3 and
  // 4, and a repeated total writes nothing. The first call creates the writer, since
  // DecodificarGIF sets the code size.
  const auto escribir = [&](std::int32_t hasta) {
    if (!qim) qim.emplace(destino, g.bitmap.Ancho(), g.bitmap.Alto(), g.minimo, PaletaActual.tabla);
    if (hasta > escritas) qim->EscribirFilas(g.bitmap.Fila(escritas), hasta - escritas, g.bitmap.Paso());
    escritas = std::max(escritas, hasta);
  };
  DecodificarGIF(false, [&](std::int32_t filas) {
    if (!g.abiertos.entrelazada) escribir(std::min(filas, g.bitmap.Alto()));
  });
  g.fuente.Descartar();
  if (g.danada) Terminar(codec::gif::MensajeDanada(g.NombreFuente));
  // Writes whatever rows remain, all of them when interlaced, and makes sure the writer exists
  // before qim is dereferenced below.
  escribir(g.bitmap.Alto());
  g.bitmap = {};
  porciento().Visible(false);
  qim->Terminar();
}

}  // namespace imagiro::FormatoGIF
