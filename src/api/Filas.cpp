/*
 * Validates caller-supplied rows through one shared routine, to which each public overload gives
 * its pixel size and its own error texts.
 */
#include "api/Filas.hpp"

#include <cstdint>
#include <limits>

#include "imagen/Imagen.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {

namespace {

// What is refused, as the caller reads it.
struct Rechazos {
  const char* sin_pixeles;
  const char* solapadas;
};

void Comprobar(std::int32_t ancho, std::int32_t alto, const void* datos, std::ptrdiff_t paso,
               std::ptrdiff_t bytes_pixel, const Rechazos& rechazos) {
  ComprobarDimensiones(ancho, alto);
  // An empty picture may come with a null pointer. Leaving here also keeps the division by alto
  // below from meeting zero.
  if (ancho == 0 || alto == 0) return;
  if (datos == nullptr) throw EImagenNoValida(rechazos.sin_pixeles);
  const std::ptrdiff_t fila = ancho * bytes_pixel;
  // Negative steps are allowed, for pictures stored bottom row first. With 10 pixels of 4 bytes,
  // 40 and -40 pass, while 39, 0 and -39 are refused.
  if (paso < fila && paso > -fila) throw EImagenNoValida(rechazos.solapadas);
  // The last row starts (alto - 1) × paso bytes from the first.
  const std::ptrdiff_t lejos = std::numeric_limits<std::ptrdiff_t>::max() / alto;
  if (paso > lejos || paso < -lejos) throw EImagenNoValida("el paso entre filas es demasiado grande");
}

}  // namespace

void ComprobarFilas(const Pixeles& p) {
  Comprobar(p.ancho, p.alto, p.datos, p.paso, 1,
            {"no hay pixeles que escribir", "el paso entre filas es menor que el ancho"});
}

void ComprobarFilas(const PixelesColor& p) {
  Comprobar(p.ancho, p.alto, p.datos, p.paso, 4,
            {"no hay pixeles que reducir", "el paso entre filas es menor que 4 bytes por el ancho"});
}

}  // namespace imagiro
