#include "formats/FormatoBMP.hpp"

#include "pipeline/Errores.hpp"

namespace imagiro::FormatoBMP {

// Placeholder until the module is written.
void Reiniciar() {}
void CargarBMP(const std::string&) { throw EImagenNoValida("Formato BMP no disponible"); }
void InfoBMP() {}
void BMPaQIM(const std::string&) { throw EImagenNoValida("Formato BMP no disponible"); }

}  // namespace imagiro::FormatoBMP
