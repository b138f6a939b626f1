// One conversion as the GUI runs it: the source loaded, then its converter;
// to PCX or PIC from another format, through QIM.
#pragma once

#include <iosfwd>
#include <string>

#include "formats/FormatoQIM.hpp"
#include "imagen/Ruta.hpp"

namespace imagiro {

// The formula (none: europea) and the template of a conversion to PIC.
using OpcionesPIC = FormatoQIM::OpcionesPIC;
inline bool Dadas(const OpcionesPIC& pic) { return pic.formula || !pic.plantilla.empty(); }

// Whether there is a conversion from one format to the other; when there is
// none, the message that says so.
bool HayConversion(Formato desde, Formato hacia);
std::string SinConversion(Formato desde, Formato hacia);

// Loads `origen` and converts it to `destino`, of format `hacia`; the
// messages go to `errores`, each naming its file. True when the target was
// written.
bool ConvertirArchivo(const std::string& origen, Formato desde, const std::string& destino,
                      Formato hacia, const OpcionesPIC& pic, std::ostream& errores);

}  // namespace imagiro
