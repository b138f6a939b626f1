#include "formats/FormatoQIM.hpp"

#include "pipeline/Errores.hpp"

namespace imagiro::FormatoQIM {

// Placeholder until the conversion is written.
void QIMaPCX(const std::string&) { throw EImagenNoValida("Conversión a PCX no disponible"); }

}  // namespace imagiro::FormatoQIM
