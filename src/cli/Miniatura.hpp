// Pictures made small for file managers' thumbnails.
#pragma once

#include <cstdint>

#include "cli/Render.hpp"

namespace imagiro {

// The picture scaled down to fit in lado × lado, its aspect kept; one that
// fits already keeps its size. Each pixel is the mean of those it covers.
ImagenColor Reducir(const ImagenMostrada& imagen, std::int32_t lado);

}  // namespace imagiro
