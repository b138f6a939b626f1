// Small well-formed files of every format, built in code: the sources of the
// conversion tests and the seeds of the fuzzers. Each holds a deterministic
// pattern of palette indices.
#pragma once

#include <cstdint>
#include <vector>

#include "imagen/Ruta.hpp"

namespace imagiro::prueba {

// A file of format `f` that draws `ancho` × `alto` pixels:
// QIM any size; BMP 8 bits and TGA type 1 with a 256-colour table; PCX
// version 5, 256 colours; GIF 256 colours, not interlaced; PNG 8-bit
// palette; JPEG grey, quality 100 (the indices as grey levels, not exact).
// PIC is always 512 × 512 and ignores the size.
std::vector<std::uint8_t> Muestra(Formato f, std::int32_t ancho, std::int32_t alto);

// The palette index of pixel (x, y) in every sample.
std::uint8_t IndiceDeMuestra(std::int32_t x, std::int32_t y);

// The extension, in lower case, that selects format `f`.
const char* ExtensionDe(Formato f);

}  // namespace imagiro::prueba
