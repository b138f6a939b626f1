// What the BMP decoders share: reading the stored rows in blocks, and the
// run-length decoder.
#pragma once

#include <cstdint>
#include <functional>

#include "codecs/BMP.hpp"

namespace imagiro::codec::bmp {

// The picture row (top first) where stored row r goes.
inline std::int32_t FilaDestino(const Geometria& g, std::int32_t r) {
  return g.de_arriba_abajo ? r : g.alto - 1 - r;
}

inline void Avisar(const Progreso& progreso, std::int32_t filas) {
  if (progreso) progreso(filas);
}

// A file too short for its rows fails as its last row read would, but before
// the picture is allocated.
void ComprobarFilasCompletas(Archivo& fuente, const Geometria& g);

// Reads the stored rows in file order, a block of rows at a time, and hands
// each to `fila` with its picture row.
void RecorrerFilas(Archivo& fuente, const Geometria& g, const Progreso& progreso,
                   const std::function<void(const std::uint8_t* datos, std::int32_t y)>& fila);

// RLE8 or RLE4 from bfOffBits into `bitmap` (bottom-up rows).
void DecodificarRLE(Archivo& fuente, const Geometria& g, Bitmap& bitmap, const Progreso& progreso);

}  // namespace imagiro::codec::bmp
