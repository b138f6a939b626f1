/*
 * Reads the header through the module's one open file, checks it, and lets the depth pick the
 * renderer, which decodes the pixels and hands them to the viewer. These steps share one static
 * state, so the header must be read before it is checked, listed or drawn. A failed open or an
 * unrecognised header leaves by EAbandono before the viewer is prepared.
 */
#include "formats/FormatoBMP.hpp"

#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoBMP {

namespace {
Estado g_estado;
}  // namespace

Estado& estado() { return g_estado; }

void Reiniciar() {
  g_estado.fuente.Descartar();
  g_estado.CabeceraBMP = {};
  g_estado.TablaColoresBMP = {};
  g_estado.NombreFuente.clear();
  g_estado.cargada = {};
}

void CargarBMP(const std::string& nombre) {
  g_estado.NombreFuente = nombre;
  LeerCabeceraBMP();
  // Taken while the file is still open, since both renderers close it; BMPaQIM compares the file
  // it reopens with this identity.
  g_estado.cargada = g_estado.fuente.Identidad();
  const Geometria g = ComprobarCabecera();
  if (g.bits <= 8) {
    DibujarIndexada(g);
  } else {
    DibujarColor(g);
  }
}

void LeerCabeceraBMP() {
  Archivo& f = g_estado.fuente;
  f.Asignar(g_estado.NombreFuente);
  f.Abrir(Comprobacion::Desactivada);
  if (ComprobarES(1, g_estado.NombreFuente)) throw EAbandono();
  const std::optional<TCabeceraBMP> c = codec::bmp::LeerCabecera(f);
  if (!c) {
    f.Cerrar();
    cajas().Informacion("No es un BMP.");
    throw EAbandono();
  }
  g_estado.CabeceraBMP = *c;
}

Geometria ComprobarCabecera() { return codec::bmp::Examinar(g_estado.CabeceraBMP); }

void InfoBMP() {
  info().Limpiar();
  for (const codec::Campo& campo : codec::bmp::Listar(g_estado.CabeceraBMP)) info().Agregar(campo.Linea());
}

void DibujarIndexada(const Geometria& g) {
  Estado& e = g_estado;
  PrepararVisor(e.NombreFuente, g.ancho, g.alto);
  e.TablaColoresBMP = codec::bmp::LeerTablaColores(e.fuente, e.CabeceraBMP, g);
  Bitmap bitmap = codec::bmp::DecodificarIndexada(e.fuente, g, e.TablaColoresBMP, ProgresoEnIndicador(g.alto));
  e.fuente.Cerrar();
  CompletarVisor(std::move(bitmap));
}

// As the full-colour picture loader did: the whole picture at once, the
// gauge left as it was.
void DibujarColor(const Geometria& g) {
  Estado& e = g_estado;
  // Decoded before PrepararVisor, so an exception here leaves the viewer not yet set up for this
  // picture.
  ImagenColor imagen = codec::bmp::DecodificarColor(e.fuente, g, {});
  e.fuente.Cerrar();
  PrepararVisor(e.NombreFuente, g.ancho, g.alto);
  FVerimagen().CopiarImagen(std::move(imagen));
  // Height goes first here, the reverse of PrepararVisor.
  AjustarVisor(static_cast<std::uint16_t>(g.alto), static_cast<std::uint16_t>(g.ancho));
  FVerimagen().Mostrar();
}

}  // namespace imagiro::FormatoBMP
