#include <utility>

#include "codecs/Codecs.hpp"
#include "codecs/QIM.hpp"
#include "color/Cuantizador.hpp"
#include "imagiro/imagiro.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {

namespace {

Formato FormatoDe(const std::string& ruta) {
  const auto formato = FormatoDeRuta(ruta);
  if (!formato) throw EImagenNoValida("formato desconocido: " + ruta);
  return *formato;
}

// The picture as palette indices: true colour through the colour reducer,
// exact up to 256 colours.
Bitmap Indexada(codec::Picture imagen) {
  if (Bitmap* b = std::get_if<Bitmap>(&imagen)) return std::move(*b);
  return Cuantizar(std::get<ImagenColor>(imagen));
}

}  // namespace

void Convertir(const std::string& origen, const std::string& destino,
               const OpcionesConversion& opciones) {
  const Formato hacia = FormatoDe(destino);
  if (hacia != Formato::QIM) {
    throw EImagenNoValida("no se pueden escribir ficheros " + std::string(NombreDeFormato(hacia)));
  }
  const Bitmap bitmap = Indexada(codec::Leer(FormatoDe(origen), origen).imagen);
  (void)opciones;
  codec::qim::Escribir(destino, bitmap);
}

}  // namespace imagiro
