#include "formats/FormatoPIC.hpp"

#include "pipeline/Errores.hpp"

namespace imagiro::FormatoPIC {

// Placeholder until the module is written.
void Reiniciar() {}
void CargarPIC(const std::string&) { throw EImagenNoValida("Formato PIC no disponible"); }

void PICaQIM(const std::string&) { throw EImagenNoValida("Formato PIC no disponible"); }

}  // namespace imagiro::FormatoPIC
