#include "formats/FormatoBMP.hpp"
#include "formats/FormatoQIM.hpp"
#include "pipeline/Errores.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoBMP {

// The source is read again by NombreFuente; QIM rows go top first.
void BMPaQIM(const std::string& destino) {
  LeerCabeceraBMP();
  const Geometria g = ComprobarCabecera();
  if (g.bits > 8) {
    estado().fuente.Cerrar();
    throw EImagenNoValida("Conversión a QIM no disponible para imágenes BMP de " +
                          std::to_string(g.bits) + " bits por pixel");
  }
  Archivo qim;
  qim.Asignar(destino);
  qim.Crear();
  porciento().Visible(true);
  const Bitmap bitmap = DecodificarIndexada(g);
  const auto cabecera = FormatoQIM::CabeceraYPaleta(g.ancho, g.alto, 8, bitmap.PaletaAdjunta());
  qim.EscribirBloque(cabecera.data(), cabecera.size());
  for (std::int32_t y = 0; y < g.alto; ++y) {
    qim.EscribirBloque(bitmap.Fila(y), static_cast<std::size_t>(g.ancho));
  }
  porciento().Visible(false);
  qim.Cerrar();
}

}  // namespace imagiro::FormatoBMP
