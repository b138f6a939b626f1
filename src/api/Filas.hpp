// The checks of the rows a caller hands to the library.
#pragma once

#include "imagiro/imagiro.hpp"

namespace imagiro {

// Refuse a size the limit does not allow, rows given without memory, rows
// that overlap (|paso| below the bytes of a row) and rows too far apart to
// be addressed, before anything is created.
void ComprobarFilas(const Pixeles& p);
void ComprobarFilas(const PixelesColor& p);

}  // namespace imagiro
