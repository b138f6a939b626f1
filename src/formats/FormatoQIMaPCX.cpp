/*
 * Converts the loaded QIM to PCX, reading pixel rows in large blocks and handing them to the
 * writer one at a time.
 */
#include <algorithm>
#include <vector>

#include "codecs/PCXEscritor.hpp"
#include "formats/FormatoQIM.hpp"
#include "pipeline/FuenteCargada.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoQIM {

namespace {
// Pixel rows are read in blocks of about this many bytes.
constexpr std::size_t kBloqueLectura = 4u << 20;
}  // namespace

// The pixels through the file the load left open, the palette of the loaded
// picture.
void QIMaPCX(const std::string& destino) {
  Estado& e = estado();
  const Cargada& cargada = ComprobarCargada(e.cargada, Formato::QIM);
  // Both checks come before the writer exists, so a refusal leaves the destination untouched.
  ComprobarMismaFuente(e.fuente, cargada.identidad, Formato::QIM);
  const std::int32_t ancho = e.CabeceraQIM.Ancho();
  const std::int32_t alto = e.CabeceraQIM.Alto();

  codec::pcx::Escritor pcx(destino, ancho, alto, cargada.paleta);
  // The load left the file past its last row.
  e.fuente.Posicionar(codec::qim::kInicioPixeles);
  const codec::Progreso avance = ProgresoEnIndicador(alto);
  porciento().Visible(true);

  const auto fila = static_cast<std::size_t>(ancho);
  // At least one row, at most the whole picture: 1000 columns give 4194304 / 1000 = 4194 rows, and
  // a row wider than the block still gives 1.
  const auto filas_por_bloque = static_cast<std::int32_t>(
      std::clamp<std::size_t>(kBloqueLectura / fila, 1, static_cast<std::size_t>(alto)));
  std::vector<std::uint8_t> bloque(fila * static_cast<std::size_t>(filas_por_bloque));
  for (std::int32_t y = 0; y < alto; y += filas_por_bloque) {
    // The last block may be shorter: 10000 rows in blocks of 4194 end with 1612.
    const std::int32_t n = std::min(filas_por_bloque, alto - y);
    e.fuente.LeerBloque(bloque.data(), fila * static_cast<std::size_t>(n));
    for (std::int32_t r = 0; r < n; ++r) {
      pcx.EscribirFila(bloque.data() + fila * static_cast<std::size_t>(r));
      avance(y + r + 1);
    }
  }
  porciento().Visible(false);
  pcx.Terminar();
}

}  // namespace imagiro::FormatoQIM
