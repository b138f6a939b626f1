#include "formats/FormatoCodec.hpp"

#include "formats/FormatoQIM.hpp"
#include "pipeline/Estado.hpp"
#include "real48/Real48.hpp"
#include "runtime/Errores.hpp"

namespace imagiro::formato_codec {

void Abrir(Archivo& fuente, const std::string& nombre) {
  fuente.Asignar(nombre);
  fuente.Abrir(Comprobacion::Desactivada);
  if (ComprobarES(1, nombre)) throw EAbandono();
}

codec::Progreso ProgresoDe(std::int32_t alto) {
  const Real48 paso = PasoProgreso(alto);
  return [paso](std::int32_t filas) { porciento().Progress(ValorProgreso(paso, filas)); };
}

void Listar(const codec::Listado& listado) {
  info().Limpiar();
  for (const codec::Campo& campo : listado) info().Agregar(campo.Linea());
}

Bitmap AIndexada(codec::Picture imagen) {
  if (auto* color = std::get_if<ImagenColor>(&imagen)) return CuantizarConIndicador(*color);
  return std::move(std::get<Bitmap>(imagen));
}

void EscribirQIM(const std::string& destino, const Bitmap& bitmap) {
  Archivo qim;
  qim.Asignar(destino);
  qim.Crear();
  const auto cabecera = FormatoQIM::CabeceraYPaleta(bitmap.Ancho(), bitmap.Alto(), 8, bitmap.PaletaAdjunta());
  qim.EscribirBloque(cabecera.data(), cabecera.size());
  for (std::int32_t y = 0; y < bitmap.Alto(); ++y) {
    qim.EscribirBloque(bitmap.Fila(y), static_cast<std::size_t>(bitmap.Ancho()));
  }
  qim.Cerrar();
}

}  // namespace imagiro::formato_codec
