#include <string>

#include "codecs/QIM.hpp"
#include "formats/FormatoTGA.hpp"
#include "pipeline/FuenteCargada.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoTGA {

// The source is read again by NombreFuente, and must be the file loaded.
void TGAaQIM(const std::string& destino) {
  Estado& s = estado();
  LeerCabeceraTGA();
  ComprobarMismaFuenteOCerrar(s.fuente, s.cargada, Formato::TGA);
  const TCabeceraTGA& c = s.CabeceraTGA;
  const codec::tga::Disposicion d = codec::tga::Examinar(c);
  if (d.clase == codec::tga::Clase::SinDatos) {
    cajas().Consola("No hay datos de imagen");
    s.fuente.Cerrar();
    throw EAbandono();
  }
  if (d.clase != codec::tga::Clase::Color) LeerPaletaTGA();

  porciento().Visible(true);
  // The step first, whatever the type: 0 rows is an arithmetic error.
  const codec::Progreso avance = ProgresoEnIndicador(c.Alto());
  // True colour is reduced to a palette, exact up to 256 colours; the gauge
  // runs while the pixels are mapped.
  if (d.clase == codec::tga::Clase::Color) {
    std::optional<ImagenColor> prestado = TomarPrestado(c.Ancho(), c.Alto());
    const ImagenColor imagen = prestado ? std::move(*prestado) : codec::tga::LeerColor(s.fuente, c, {});
    s.fuente.Cerrar();
    QIMCuantizadoConIndicador(destino, imagen);
  } else {
    const Bitmap bitmap = codec::tga::LeerIndices(s.fuente, c, s.PaletaTGA, avance);
    s.fuente.Cerrar();
    codec::qim::Escribir(destino, bitmap);
  }
  porciento().Visible(false);
}

}  // namespace imagiro::FormatoTGA
