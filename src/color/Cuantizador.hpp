// True colour to 256 colours, for the converters that write palette files.
#pragma once

#include <cstdint>
#include <functional>

#include "imagen/Imagen.hpp"

namespace imagiro {

// Called after each row is mapped, with the picture (its palette attached,
// its first `filas` rows mapped) and the number of rows done so far.
using AvanceFilas = std::function<void(const Bitmap& bitmap, std::int32_t filas)>;

// The picture as palette indices, same size, alpha ignored. With at most 256
// distinct colours the palette holds exactly those, sorted by RGB value; with
// more, 256 colours chosen to keep the squared error low, each pixel taking
// the nearest one, without dithering. Unused palette entries are black.
// Large pictures are shared among `hilos` threads (0: one per processor this
// process may run on), with the same result as one thread gives; `avance` is
// called on the calling thread only, once per row, in order.
Bitmap Cuantizar(const ImagenColor& imagen, const AvanceFilas& avance = {}, int hilos = 0);

}  // namespace imagiro
