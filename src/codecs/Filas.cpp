/*
 * Splits stored rows into blocks and runs them on one thread or on a crew, reporting progress in
 * row order either way. RecorrerFilas picks the mode from the total bytes, then gives PorBloques a
 * task that reads a block into its thread's buffer and hands out the rows. PorBloques itself
 * touches no file, so another caller's task can read straight into its own memory.
 */
#include "codecs/Filas.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "runtime/Cuadrilla.hpp"

namespace imagiro::codec {

namespace {

// From this many bytes of rows, a crew's threads made for the picture cost
// less than the blocks they read side by side save.
constexpr std::uint64_t kCuadrillaDesde = 8u << 20;

constexpr std::size_t kBloque = 256u << 10;

}  // namespace

bool EnCuadrilla(std::uint64_t bytes) { return bytes >= kCuadrillaDesde; }

std::size_t FilasPorBloque(std::size_t largo) {
  // Rounded up: rows of 1000 bytes give 263, which is 263000 bytes, just over 262144. The inner
  // max avoids dividing by zero when rows have no bytes.
  return std::max<std::size_t>(1, (kBloque + largo - 1) / std::max<std::size_t>(largo, 1));
}

void PorBloques(std::int32_t filas, std::size_t por_bloque, bool en_cuadrilla, const Progreso& progreso,
                const Bloque& bloque) {
  const auto total = static_cast<std::size_t>(filas);
  // `por_bloque` must not be 0. With 1000 rows in blocks of 263 there are 4 blocks, the last of
  // 211 rows.
  const std::size_t bloques = (total + por_bloque - 1) / por_bloque;
  const auto primera = [&](std::size_t b) { return b * por_bloque; };
  const auto largo = [&](std::size_t b) { return std::min(por_bloque, total - primera(b)); };
  std::int32_t contadas = 0;
  const auto avisar_hasta = [&](std::size_t fin) {
    while (static_cast<std::size_t>(contadas) < fin) {
      ++contadas;
      if (progreso) progreso(contadas);
    }
  };
  if (!en_cuadrilla) {
    for (std::size_t b = 0; b < bloques; ++b) {
      bloque(primera(b), largo(b), 0);
      avisar_hasta(primera(b) + largo(b));
    }
    return;
  }
  Cuadrilla cuadrilla(std::min(kHilosBloques, ProcesadoresDisponibles()));
  const auto hechos = std::make_unique<std::atomic<bool>[]>(bloques);
  std::size_t avisados = 0;  // blocks whose rows were told
  const auto avisar_hechos = [&] {
    // Stops at the first unfinished block, so a later one done early waits its turn. The acquire
    // pairs with the release store made after each block.
    for (; avisados < bloques && hechos[avisados].load(std::memory_order_acquire); ++avisados) {
      avisar_hasta(primera(avisados) + largo(avisados));
    }
  };
  cuadrilla.PorTrozos(bloques, [&](std::size_t b, int hilo) {
    bloque(primera(b), largo(b), hilo);
    hechos[b].store(true, std::memory_order_release);
    // Only thread 0 reports, because `avisados` and `contadas` are plain variables.
    if (hilo == 0) avisar_hechos();
  });
  // Tells the blocks that other threads finished after thread 0's last report.
  avisar_hechos();
}

void RecorrerFilas(const Archivo& fuente, std::uint64_t inicio, std::size_t largo, std::int32_t filas,
                   const Progreso& progreso, const FilaLeida& fila) {
  const std::uint64_t bytes = std::uint64_t{largo} * static_cast<std::uint64_t>(filas);
  const bool en_cuadrilla = EnCuadrilla(bytes);
  const std::size_t por_bloque = FilasPorBloque(largo);
  // One buffer a thread, made by the thread that uses it.
  std::vector<std::unique_ptr<std::uint8_t[]>> buffers(kHilosBloques);
  PorBloques(filas, por_bloque, en_cuadrilla, progreso, [&](std::size_t primera, std::size_t n, int hilo) {
    auto& buffer = buffers[static_cast<std::size_t>(hilo)];
    if (!buffer) buffer = std::make_unique_for_overwrite<std::uint8_t[]>(por_bloque * largo);
    if (largo != 0) fuente.LeerFilasEn(inicio + primera * largo, buffer.get(), static_cast<std::ptrdiff_t>(largo), largo, n);
    for (std::size_t i = 0; i < n; ++i) fila(buffer.get() + i * largo, static_cast<std::int32_t>(primera + i));
  });
}

}  // namespace imagiro::codec
