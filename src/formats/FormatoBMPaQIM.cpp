#include "formats/FormatoBMP.hpp"
#include "formats/FormatoQIM.hpp"
#include "color/Cuantizador.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoBMP {

// The source is read again by NombreFuente; QIM rows go top first.
void BMPaQIM(const std::string& destino) {
  LeerCabeceraBMP();
  const Geometria g = ComprobarCabecera();
  Archivo qim;
  qim.Asignar(destino);
  qim.Crear();
  porciento().Visible(true);
  // True colour is reduced to a palette: exact up to 256 colours.
  const Bitmap bitmap =
      g.bits > 8 ? CuantizarConIndicador(DecodificarColor(g)) : DecodificarIndexada(g);
  const auto cabecera = codec::qim::CabeceraYPaleta(g.ancho, g.alto, 8, bitmap.PaletaAdjunta());
  qim.EscribirBloque(cabecera.data(), cabecera.size());
  for (std::int32_t y = 0; y < g.alto; ++y) {
    qim.EscribirBloque(bitmap.Fila(y), static_cast<std::size_t>(g.ancho));
  }
  porciento().Visible(false);
  qim.Cerrar();
}

}  // namespace imagiro::FormatoBMP
