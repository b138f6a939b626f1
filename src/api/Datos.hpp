// What an Imagen holds: the codec's picture and the listing as name/value
// pairs.
#pragma once

#include <vector>

#include "codecs/Codec.hpp"
#include "imagiro/imagiro.hpp"

namespace imagiro {

struct Imagen::Datos {
  Formato formato;
  codec::Picture imagen;
  std::vector<Campo> cabecera;
};

// The listing of a codec as the API gives it.
std::vector<Campo> Campos(const codec::Listado& listado);

}  // namespace imagiro
