#include "formats/FormatoPCX.hpp"

#include "pipeline/Errores.hpp"

namespace imagiro::FormatoPCX {

// Placeholder until the module is written.
void Reiniciar() {}
void CargarPCX(const std::string&) { throw EImagenNoValida("Formato PCX no disponible"); }
void InfoPCX() {}
void PCXaQIM(const std::string&) { throw EImagenNoValida("Formato PCX no disponible"); }

}  // namespace imagiro::FormatoPCX
