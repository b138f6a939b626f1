// Stored rows that lie one after another in a file, read a block of rows at
// a time; those of a large picture on several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "codecs/Codec.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro::codec {

// The most threads a crew reading rows has: eight read a little faster on a
// quiet machine and slower on a busy one.
inline constexpr int kHilosBloques = 4;

// Whether rows of this many bytes in all are read on a crew of threads.
bool EnCuadrilla(std::uint64_t bytes);

// Rows of `largo` bytes in one block: at least 256 KiB, so that a file read
// on one thread takes them straight into place, and few enough that a
// block's buffer stays in a core's cache.
std::size_t FilasPorBloque(std::size_t largo);

// Runs bloque(primera, n, hilo) for the blocks of `por_bloque` rows that
// make up `filas`: first to last on this thread, or on a crew when
// `en_cuadrilla`, where hilo (0 to kHilosBloques - 1) is never at two blocks
// at once. `progreso` is told of every row in order, on this thread, once
// the blocks up to it are done. A failure is thrown once no thread is still
// at a block, and no row from a failed block on is told.
using Bloque = std::function<void(std::size_t primera, std::size_t n, int hilo)>;
void PorBloques(std::int32_t filas, std::size_t por_bloque, bool en_cuadrilla, const Progreso& progreso,
                const Bloque& bloque);

// Hands each of `filas` stored rows of `largo` bytes from `inicio` on to
// fila(datos, r), r its number in the file (0 first), with progress as
// PorBloques gives it; on a crew, `fila` is called for different rows at once.
using FilaLeida = std::function<void(const std::uint8_t* datos, std::int32_t r)>;
void RecorrerFilas(const Archivo& fuente, std::uint64_t inicio, std::size_t largo, std::int32_t filas,
                   const Progreso& progreso, const FilaLeida& fila);

}  // namespace imagiro::codec
