// Names and paths: the caption rule and the choice of format by extension.
#pragma once

#include <string>
#include <string_view>

#include "imagiro/tipos.hpp"

namespace imagiro {

// Letters a to z become A to Z; every other byte (ñ included) is kept.
std::string MayusculasAscii(std::string_view texto);

// The text after the last dot of the last path component, upper-cased;
// empty when that component has no dot.
std::string ExtensionDeRuta(std::string_view ruta);

// FormatoDeRuta and NombreDeFormato are the library's (imagiro/tipos.hpp).

}  // namespace imagiro
