// The pictures every benchmark file is made from: a plasma fractal (fixed
// seed) as 256 palette indices, the same as 2 colours, and a true-colour one
// of three such fields. The fractal's detail is fixed in pixels, so every
// size has the same runs and the same noise per pixel; its levels fold back
// at the ends of the palette instead of being stretched to fit.
#pragma once

#include <cstdint>
#include <vector>

#include "imagen/Imagen.hpp"

namespace imagiro::bench {

struct Entrada {
  std::int32_t lado = 0;
  std::vector<std::uint8_t> indices;  // lado × lado, rows top first
  std::vector<std::uint8_t> bilevel;  // the same, 0 or 1
  std::vector<std::uint8_t> rgb;      // lado × lado × 3, red first
  Paleta paleta{};                    // for `indices`; entries 0 and 1 also for `bilevel`
};

// Made once per size and kept.
const Entrada& EntradaDe(std::int32_t lado);

}  // namespace imagiro::bench
