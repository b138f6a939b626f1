#include "formats/FormatoTGA.hpp"

#include "pipeline/Errores.hpp"

namespace imagiro::FormatoTGA {

// Placeholder until the module is written.
void Reiniciar() {}
void CargarTGA(const std::string&) { throw EImagenNoValida("Formato TGA no disponible"); }
void InfoTGA() {}
void TGAaQIM(const std::string&) { throw EImagenNoValida("Formato TGA no disponible"); }

}  // namespace imagiro::FormatoTGA
