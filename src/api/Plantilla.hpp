// Where the library finds the PIC header template that comes with it.
#pragma once

#include <string>

namespace imagiro {

// share/imagiro/piccabec.era of the prefix the library is installed in;
// in a build tree, the source's data folder.
std::string PlantillaDeLaBiblioteca();

}  // namespace imagiro
