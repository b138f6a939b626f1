// The whole of a file in memory, for the codecs whose libraries decode from
// a buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/Archivo.hpp"

namespace imagiro::codec {

// Every byte of the open file, from its start. A file too large to be a
// picture within the size limit is refused before anything is allocated.
std::vector<std::uint8_t> LeerContenido(Archivo& fuente);

}  // namespace imagiro::codec
