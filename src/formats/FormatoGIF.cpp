#include "formats/FormatoGIF.hpp"

#include "pipeline/Errores.hpp"

namespace imagiro::FormatoGIF {

// Placeholder until the module is written.
void Reiniciar() {}
void CargarGIF(const std::string&) { throw EImagenNoValida("Formato GIF no disponible"); }
void InfoGIF() {}
void SalidaAlVisor() {}
void GIFaQIM(const std::string&) { throw EImagenNoValida("Formato GIF no disponible"); }

}  // namespace imagiro::FormatoGIF
