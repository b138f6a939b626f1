#include "codecs/BMPFilas.hpp"

#include <algorithm>
#include <vector>

#include "runtime/Errores.hpp"

namespace imagiro::codec::bmp {

namespace {
constexpr std::size_t kBloqueLectura = 256 * 1024;
}  // namespace

void ComprobarFilasCompletas(Archivo& fuente, const Geometria& g) {
  const std::uint64_t fin = g.inicio + std::uint64_t{g.paso} * static_cast<std::uint64_t>(g.alto);
  if (fuente.Tamano() < fin) throw EInOutError(codigo_es::kLecturaTrasFin);
}

std::size_t FilasPorBloque(const Geometria& g) {
  return std::max<std::size_t>(1, (kBloqueLectura + g.paso - 1) / std::max<std::size_t>(g.paso, 1));
}

void RecorrerFilas(Archivo& fuente, const Geometria& g, const Progreso& progreso,
                   const std::function<void(const std::uint8_t* datos, std::int32_t y)>& fila) {
  fuente.Posicionar(g.inicio);
  const std::size_t por_bloque = FilasPorBloque(g);
  std::vector<std::uint8_t> bloque(std::min<std::size_t>(por_bloque, static_cast<std::size_t>(g.alto)) *
                                   g.paso);
  for (std::int32_t r = 0; r < g.alto;) {
    const auto n = static_cast<std::int32_t>(
        std::min<std::size_t>(por_bloque, static_cast<std::size_t>(g.alto - r)));
    if (!bloque.empty()) fuente.LeerBloque(bloque.data(), static_cast<std::size_t>(n) * g.paso);
    for (std::int32_t i = 0; i < n; ++i, ++r) {
      fila(bloque.data() + static_cast<std::size_t>(i) * g.paso, FilaDestino(g, r));
      Avisar(progreso, r + 1);
    }
  }
}

}  // namespace imagiro::codec::bmp
