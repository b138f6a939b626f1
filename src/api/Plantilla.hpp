// The PIC header template of a conversion or a write.
#pragma once

#include <string>

#include "codecs/PIC.hpp"

namespace imagiro {

// The first 512 bytes of `ruta`; when it is empty, of the template that
// comes with the library: share/imagiro/piccabec.era of the prefix the
// library is installed in (in a build tree, of the sources' data folder).
codec::pic::Cabecera LeerPlantilla(const std::string& ruta);

}  // namespace imagiro
