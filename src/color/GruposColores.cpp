/*
 * Packs a palette into words that carry their own index, then spreads them into the groups of four
 * that ConsultaGrupos compares at once.
 */
#include "color/GruposColores.hpp"

#include <cassert>

namespace imagiro {

std::vector<std::uint32_t> ColoresDe(std::span<const ColorRGB> paleta) {
  assert(!paleta.empty() && paleta.size() <= 256);
  std::vector<std::uint32_t> colores;
  for (std::size_t i = 0; i < paleta.size(); ++i) {
    const ColorRGB& p = paleta[i];
    colores.push_back(static_cast<std::uint32_t>(i) << 24 | std::uint32_t{p.r} << 16 | std::uint32_t{p.g} << 8 | p.b);
  }
  while (colores.size() % 4 != 0) colores.push_back(colores.back());
  // The padding repeats the last colour's index too, so its keys tie with that colour's and cannot
  // change the search result.
  return colores;
}

void AgruparColores(std::span<const std::uint32_t> colores, GrupoColores* grupos) {
  for (std::size_t k = 0; k < colores.size() / 4; ++k) {
    for (std::size_t j = 0; j < 4; ++j) {
      const std::uint32_t c = colores[k * 4 + j];
      grupos[k].rojo_verde[2 * j] = static_cast<std::int16_t>(c >> 16 & 0xff);
      grupos[k].rojo_verde[2 * j + 1] = static_cast<std::int16_t>(c >> 8 & 0xff);
      // Index 5 with blue 0x30 gives 0x00050030; the search masks the low half and shifts the
      // index down.
      grupos[k].azul_indice[j] = static_cast<std::int32_t>(c >> 24 << 16 | (c & 0xff));
    }
  }
}

}  // namespace imagiro
