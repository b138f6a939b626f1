/*
 * Checks that a BMP's rows fit in its file and walks them, turning file order into picture order.
 */
#include "codecs/BMPFilas.hpp"

#include "codecs/Filas.hpp"
#include "runtime/Errores.hpp"

namespace imagiro::codec::bmp {

void ComprobarFilasCompletas(Archivo& fuente, const Geometria& g) {
  const std::uint64_t fin = g.inicio + std::uint64_t{g.paso} * static_cast<std::uint64_t>(g.alto);
  if (fuente.Tamano() < fin) throw EInOutError(codigo_es::kLecturaTrasFin);
}

// For a large picture `fila` runs on several threads at once, so it must write only to its own
// row.
void RecorrerFilas(Archivo& fuente, const Geometria& g, const Progreso& progreso,
                   const std::function<void(const std::uint8_t* datos, std::int32_t y)>& fila) {
  codec::RecorrerFilas(fuente, g.inicio, g.paso, g.alto, progreso,
                       [&](const std::uint8_t* datos, std::int32_t r) { fila(datos, FilaDestino(g, r)); });
}

}  // namespace imagiro::codec::bmp
