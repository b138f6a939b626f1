#include "formats/FormatoQIM.hpp"

#include "pipeline/Errores.hpp"

namespace imagiro::FormatoQIM {

// Placeholder until the conversion is written.
void QIMaPIC(const std::string&) { throw EImagenNoValida("Conversión a PIC no disponible"); }

}  // namespace imagiro::FormatoQIM
