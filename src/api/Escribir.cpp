#include <algorithm>

#include "api/Filas.hpp"
#include "api/Plantilla.hpp"
#include "codecs/PCXEscritor.hpp"
#include "codecs/PIC.hpp"
#include "codecs/QIM.hpp"
#include "codecs/RampaGris.hpp"
#include "imagiro/imagiro.hpp"

namespace imagiro {

namespace {

const std::uint8_t* Fila(const Pixeles& p, std::int32_t y) {
  return p.datos + static_cast<std::ptrdiff_t>(y) * p.paso;
}

// Hands the rows to a codec's writer, top first, and completes the file.
template <typename Escritor>
void EscribirFilas(Escritor& escritor, const Pixeles& p, std::int32_t filas) {
  for (std::int32_t y = 0; y < filas; ++y) escritor.EscribirFila(Fila(p, y));
  escritor.Terminar();
}

}  // namespace

void EscribirQIM(const std::string& ruta, const Pixeles& indices, const Paleta& paleta) {
  ComprobarFilas(indices);
  codec::qim::Escritor qim(ruta, indices.ancho, indices.alto, 8, paleta);
  EscribirFilas(qim, indices, indices.alto);
}

void EscribirPCX(const std::string& ruta, const Pixeles& indices, const Paleta& paleta) {
  ComprobarFilas(indices);
  codec::pcx::Escritor pcx(ruta, indices.ancho, indices.alto, paleta);
  EscribirFilas(pcx, indices, indices.alto);
}

void EscribirPIC(const std::string& ruta, const Pixeles& grises, const std::string& plantilla) {
  ComprobarFilas(grises);
  // Grey levels are the indices of the grey palette, which either formula
  // leaves as they are.
  codec::pic::Escritor pic(ruta, codec::RampaGris(), {.plantilla = LeerPlantilla(plantilla)});
  for (std::int32_t y = 0; y < std::min(grises.alto, codec::pic::kLado); ++y) {
    pic.EscribirFila(Fila(grises, y), grises.ancho);
  }
  pic.Terminar();
}

}  // namespace imagiro
