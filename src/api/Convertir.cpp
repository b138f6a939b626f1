/*
 * Converts one picture file into another, choosing both codecs from the file names. A destination
 * that can't be written is refused before the source is read. The decoded picture is then reduced
 * to palette indices if needed and handed to the destination's writer, except that true colour
 * bound for QIM goes directly to a writer that does its own reduction.
 */
#include <utility>

#include "api/Plantilla.hpp"
#include "codecs/Codecs.hpp"
#include "codecs/PCXEscritor.hpp"
#include "codecs/PIC.hpp"
#include "codecs/QIM.hpp"
#include "color/Cuantizador.hpp"
#include "imagiro/imagiro.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {

namespace {

// The picture as palette indices: true colour through the colour reducer,
// exact up to 256 colours.
Bitmap Indexada(codec::Picture imagen) {
  if (Bitmap* b = std::get_if<Bitmap>(&imagen)) return std::move(*b);
  return Cuantizar(std::get<ImagenColor>(imagen));
}

codec::pic::Opciones OpcionesPIC(const OpcionesConversion& o) {
  // Reading the template can fail, so this is called only for a PIC destination, and it finishes
  // before the writer starts.
  return {.formula = o.formula == Formula::Americana ? codec::pic::Formula::Americana
                                                     : codec::pic::Formula::Europea,
          .plantilla = LeerPlantilla(o.plantilla)};
}

}  // namespace

void Convertir(const std::string& origen, const std::string& destino,
               const OpcionesConversion& opciones) {
  const Formato desde = codec::FormatoConocido(origen);
  const Formato hacia = codec::FormatoConocido(destino);
  if (hacia != Formato::QIM && hacia != Formato::PCX && hacia != Formato::PIC) {
    throw EImagenNoValida("no se pueden escribir ficheros " + std::string(NombreDeFormato(hacia)));
  }
  codec::Picture imagen = codec::Leer(desde, origen).imagen;
  if (hacia == Formato::QIM) {
    if (const auto* color = std::get_if<ImagenColor>(&imagen)) return codec::qim::EscribirCuantizada(destino, *color);
  }
  const Bitmap bitmap = Indexada(std::move(imagen));
  switch (hacia) {
    case Formato::PCX: codec::pcx::Escribir(destino, bitmap); break;
    case Formato::PIC: codec::pic::Escribir(destino, bitmap, OpcionesPIC(opciones)); break;
    // Only QIM reaches this, since the check at the top lets through no other format.
    default: codec::qim::Escribir(destino, bitmap); break;
  }
}

}  // namespace imagiro
