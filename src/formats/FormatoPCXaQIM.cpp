#include <vector>

#include "formats/FormatoPCX.hpp"
#include "formats/FormatoQIM.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"
#include "real48/Real48.hpp"

namespace imagiro::FormatoPCX {

// Decodes the loaded file again and writes its rows, as drawn, after the QIM
// header and palette.
void PCXaQIM(const std::string& destino) {
  Estado& e = estado();
  const TCabeceraPCX cargada = e.dibujada;
  const bool colores16 = cargada.Colores16();

  Archivo qim;
  qim.Asignar(destino);
  qim.Crear();
  porciento().Visible(true);
  const std::int32_t ancho = cargada.Ancho();
  const std::int32_t alto = cargada.Alto();
  const auto inicio = codec::qim::CabeceraYPaleta(
      ancho, alto, colores16 ? 4 : 8, colores16 ? PaletaDeCabecera(cargada) : PaletaActual.tabla);
  qim.EscribirBloque(inicio.data(), inicio.size());

  e.fuente.Asignar(e.NombreFuente);
  e.fuente.Abrir();
  if (LeerCabeceraPCX() == Disposicion::Rechazada) throw EAbandono();
  if (!(e.CabeceraPCX == cargada)) {
    throw EImagenNoValida("La imagen PCX ha cambiado desde que se cargó");
  }
  ComprobarImagen();

  const Real48 paso = PasoProgreso(alto);
  porciento().Progress(0);
  std::vector<std::uint8_t> fila(static_cast<std::size_t>(ancho));
  for (std::int32_t y = 0; y < alto; ++y) {
    LeerLineaPCX();
    PixelesDeLinea(fila.data(), ancho);
    qim.EscribirBloque(fila.data(), fila.size());
    porciento().Progress(ValorProgreso(paso, y + 1));
  }
  porciento().Visible(false);
  qim.Cerrar();
}

}  // namespace imagiro::FormatoPCX
