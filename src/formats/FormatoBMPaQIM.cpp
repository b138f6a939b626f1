#include "codecs/QIM.hpp"
#include "formats/FormatoBMP.hpp"
#include "pipeline/FuenteCargada.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoBMP {

// The source is read again by NombreFuente, and must be the file loaded;
// QIM rows go top first.
void BMPaQIM(const std::string& destino) {
  Estado& e = estado();
  LeerCabeceraBMP();
  ComprobarMismaFuenteOCerrar(e.fuente, e.cargada, Formato::BMP);
  const Geometria g = ComprobarCabecera();
  porciento().Visible(true);
  // The step first, whatever the depth: 0 rows is an arithmetic error.
  const codec::Progreso avance = ProgresoEnIndicador(g.alto);
  if (g.bits > 8) {
    // True colour is reduced to a palette, exact up to 256 colours; the
    // gauge runs while the pixels are mapped.
    std::optional<ImagenColor> prestado = TomarPrestado(g.ancho, g.alto);
    const ImagenColor imagen = prestado ? std::move(*prestado) : codec::bmp::DecodificarColor(e.fuente, g, {});
    e.fuente.Cerrar();
    QIMCuantizadoConIndicador(destino, imagen);
  } else {
    e.TablaColoresBMP = codec::bmp::LeerTablaColores(e.fuente, e.CabeceraBMP, g);
    const Bitmap bitmap = codec::bmp::DecodificarIndexada(e.fuente, g, e.TablaColoresBMP, avance);
    e.fuente.Cerrar();
    codec::qim::Escribir(destino, bitmap);
  }
  porciento().Visible(false);
}

}  // namespace imagiro::FormatoBMP
