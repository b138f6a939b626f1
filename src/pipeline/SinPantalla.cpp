/*
 * Installs the recording objects in the constructor and puts the previous environment back in the
 * destructor, so nested instances must end in reverse order.
 */
#include "pipeline/SinPantalla.hpp"

#include "pipeline/Estado.hpp"

namespace imagiro {

EntornoSinPantalla::EntornoSinPantalla()
    : visor_(std::make_unique<VisorSinPantalla>()), anterior_(EntornoInstalado()) {
  InstalarEntorno({visor_.get(), &indicador, &cajas, &info});
  ReiniciarEstadoCompartido();
}

EntornoSinPantalla::~EntornoSinPantalla() { InstalarEntorno(anterior_); }

VisorSinPantalla& EntornoSinPantalla::NuevoVisor() {
  // This destroys the previous viewer and ends references to it; the global pointer must then be
  // installed again.
  visor_ = std::make_unique<VisorSinPantalla>();
  InstalarEntorno({visor_.get(), &indicador, &cajas, &info});
  return *visor_;
}

}  // namespace imagiro
