#include <cstdlib>

#include "codecs/QIM.hpp"
#include "imagen/Imagen.hpp"
#include "imagiro/imagiro.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {

namespace {

// Refuses a size the limit does not allow, rows given without memory, and
// rows that overlap (|paso| below the width), before anything is created.
void ComprobarFilas(const Pixeles& p) {
  ComprobarDimensiones(p.ancho, p.alto);
  if (p.ancho == 0 || p.alto == 0) return;
  if (p.datos == nullptr) throw EImagenNoValida("no hay pixeles que escribir");
  if (std::llabs(p.paso) < p.ancho) throw EImagenNoValida("el paso entre filas es menor que el ancho");
}

const std::uint8_t* Fila(const Pixeles& p, std::int32_t y) {
  return p.datos + static_cast<std::ptrdiff_t>(y) * p.paso;
}

}  // namespace

void EscribirQIM(const std::string& ruta, const Pixeles& indices, const Paleta& paleta) {
  ComprobarFilas(indices);
  codec::qim::Escritor qim(ruta, indices.ancho, indices.alto, 8, paleta);
  for (std::int32_t y = 0; y < indices.alto; ++y) qim.EscribirFila(Fila(indices, y));
  qim.Terminar();
}

}  // namespace imagiro
