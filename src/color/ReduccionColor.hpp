// A palette for a histogram of more colours than it can hold. The colours are
// split into boxes, each cut across one channel where the cut lowers the
// squared error most, always cutting next the box that gains most; the box
// means then go through a few k-means passes.
#pragma once

#include <span>
#include <vector>

#include "color/HistogramaColor.hpp"
#include "imagen/Imagen.hpp"

namespace imagiro {

class Cuadrilla;

// At most `maximo` colours (1..256), sorted by RGB value, without repeats.
// Reorders the entries. The k-means passes are shared among the threads of
// `cuadrilla`, with the result one thread gives.
std::vector<ColorRGB> ReducirColores(std::span<EntradaColor> entradas, int maximo, Cuadrilla& cuadrilla);

}  // namespace imagiro
