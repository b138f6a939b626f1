#include <string>

#include "formats/FormatoQIM.hpp"
#include "formats/FormatoTGA.hpp"
#include "color/Cuantizador.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoTGA {

void TGAaQIM(const std::string& destino) {
  Estado& s = estado();
  LeerCabeceraTGA();
  const TCabeceraTGA& c = s.CabeceraTGA;
  const Disposicion d = Examinar(c);
  if (d.clase == Clase::SinDatos) {
    cajas().Consola("No hay datos de imagen");
    s.fuente.Cerrar();
    throw EAbandono();
  }
  if (d.clase != Clase::Color) LeerPaletaTGA();

  Archivo qim;
  qim.Asignar(destino);
  qim.Crear();
  porciento().Visible(true);
  // True colour is reduced to a palette: exact up to 256 colours.
  const Bitmap bitmap = d.clase == Clase::Color ? CuantizarConIndicador(LeerColorTGA()) : LeerIndicesTGA();
  const Paleta& paleta = d.clase == Clase::Color ? bitmap.PaletaAdjunta() : s.PaletaTGA;
  const auto cabecera = codec::qim::CabeceraYPaleta(c.Ancho(), c.Alto(), 8, paleta);
  qim.EscribirBloque(cabecera.data(), cabecera.size());
  for (std::int32_t y = 0; y < bitmap.Alto(); ++y) {
    qim.EscribirBloque(bitmap.Fila(y), static_cast<std::size_t>(bitmap.Ancho()));
  }
  porciento().Visible(false);
  s.fuente.Cerrar();
  qim.Cerrar();
}

}  // namespace imagiro::FormatoTGA
