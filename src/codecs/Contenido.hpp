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

// Refuses a file of `tamano` bytes when its format cannot pack a picture of
// `ancho` × `alto` into fewer than `minimo`: a few bytes must not make the
// decoder take the memory of a huge picture.
void ComprobarTamanoMinimo(std::uint64_t tamano, std::uint64_t minimo, std::int64_t ancho, std::int64_t alto);

}  // namespace imagiro::codec
