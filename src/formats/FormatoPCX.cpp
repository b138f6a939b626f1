/*
 * Draws a PCX file by checking its header, building a decoder over the open file and pulling one
 * scan line per row into a true-colour or indexed picture. The steps share one module-wide state,
 * so the header must be read before any line is. The header and identity of the picture drawn are
 * kept apart from the working header, for the conversion to compare with when it reads the file
 * again.
 */
#include "formats/FormatoPCX.hpp"

#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoPCX {

namespace {

Estado g_estado;

void Rechazar(const std::string& mensaje) {
  g_estado.fuente.Descartar();
  InformarES(mensaje);
}

// Each row decoded into the picture, the gauge moved after it.
template <typename Imagen, typename Pixeles>
void DibujarFilas(Imagen& imagen, Pixeles pixeles) {
  const codec::Progreso avance = ProgresoEnIndicador(imagen.Alto());
  for (std::int32_t y = 0; y < imagen.Alto(); ++y) {
    // Decoding comes first: `pixeles`, either Colores or Indices, then fills the row from the line
    // just decoded.
    LeerLineaPCX();
    ((*g_estado.decodificador).*pixeles)(imagen.Fila(y), imagen.Ancho());
    avance(y + 1);
  }
}

}  // namespace

Estado& estado() { return g_estado; }

void Reiniciar() {
  // The decoder was built over `fuente`, so it goes before the file is dropped.
  g_estado.decodificador.reset();
  g_estado.fuente.Descartar();
  g_estado.CabeceraPCX = {};
  g_estado.dibujada = {};
  g_estado.identidad = {};
  g_estado.NombreFuente.clear();
}

void CargarPCX(const std::string& nombre) {
  Estado& e = g_estado;
  e.NombreFuente = nombre;
  e.fuente.Asignar(e.NombreFuente);
  e.fuente.Abrir(Comprobacion::Desactivada);
  if (ComprobarES(1, e.NombreFuente)) throw EAbandono();
  const Disposicion d = LeerCabeceraPCX();
  if (d == Disposicion::Rechazada) throw EAbandono();
  // Other indexed layouts skip this, as DibujarPCX gives them the palette in the header.
  if (d == Disposicion::Indexada && e.CabeceraPCX.BitsPorIndice() == 8) RealizarPaleta();
  DibujarPCX();
  // Reached only when drawing did not throw; until then the header and identity of the previous
  // picture stand.
  e.dibujada = e.CabeceraPCX;
  e.identidad = e.fuente.Identidad();
  e.fuente.Cerrar(Comprobacion::Desactivada);
  ComprobarES(2, e.NombreFuente);
}

Disposicion LeerCabeceraPCX() {
  Estado& e = g_estado;
  e.decodificador.reset();
  e.fuente.LeerBloque(e.CabeceraPCX.bytes.data(), kTamCabecera, Comprobacion::Desactivada);
  if (ComprobarES(3, e.NombreFuente)) {
    e.fuente.Descartar();
    return Disposicion::Rechazada;
  }
  const TCabeceraPCX& c = e.CabeceraPCX;
  if (const char* rechazo = codec::pcx::Rechazo(c)) {
    Rechazar(rechazo);
    return Disposicion::Rechazada;
  }
  const Disposicion d = codec::pcx::DisposicionDe(c);
  // Without a version 5 header or an end palette, a 256-colour file keeps the colours already in
  // PaletaActual.
  if (d == Disposicion::Indexada && c.BitsPorIndice() == 8 && c.Version() == 5) LeerPaletaPCX();
  e.decodificador.emplace(e.fuente, c);
  return d;
}

void LeerPaletaPCX() {
  if (const auto paleta = codec::pcx::LeerPaletaFinal(g_estado.fuente)) PaletaActual.tabla = *paleta;
}

void LeerLineaPCX() { g_estado.decodificador->LeerLinea(); }

void DibujarPCX() {
  Estado& e = g_estado;
  const TCabeceraPCX& c = e.CabeceraPCX;
  // Header and file size are checked before the viewer is prepared and memory is taken for the
  // picture.
  codec::pcx::ComprobarImagen(c, e.fuente.Tamano());
  const std::int32_t ancho = c.Ancho();
  const std::int32_t alto = c.Alto();
  PrepararVisor(e.NombreFuente, ancho, alto);
  if (codec::pcx::DisposicionDe(c) == Disposicion::ColorVerdadero) {
    ImagenColor imagen(ancho, alto);
    DibujarFilas(imagen, &codec::pcx::Decodificador::Colores);
    CompletarVisor(std::move(imagen));
    return;
  }
  Bitmap bitmap(ancho, alto);
  // With 8 bits per index the current palette is attached; with 4, say, the one from the header.
  bitmap.PaletaAdjunta() = c.BitsPorIndice() == 8 ? PaletaActual.visual : codec::pcx::PaletaDeCabecera(c);
  DibujarFilas(bitmap, &codec::pcx::Decodificador::Indices);
  CompletarVisor(std::move(bitmap));
}

void InfoPCX() {
  info().Limpiar();
  for (const codec::Campo& campo : codec::pcx::ListadoDe(g_estado.CabeceraPCX)) info().Agregar(campo.Linea());
}

}  // namespace imagiro::FormatoPCX
