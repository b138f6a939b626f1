#include "cli/Conversion.hpp"

#include "cli/Sesion.hpp"
#include "formats/Formatos.hpp"

namespace imagiro {

bool HayConversion(Formato desde, Formato hacia) {
  if (hacia == Formato::QIM) return ModuloDe(desde).AQIM != nullptr;
  return desde == Formato::QIM && (hacia == Formato::PCX || hacia == Formato::PIC);
}

std::string SinConversion(Formato desde, Formato hacia) {
  return "no hay conversion de " + std::string(NombreDeFormato(desde)) + " a " +
         std::string(NombreDeFormato(hacia));
}

bool ConvertirArchivo(const std::string& origen, Formato desde, const std::string& destino,
                      Formato hacia, const OpcionesPIC& pic, std::ostream& errores) {
  Sesion sesion(errores);
  const OpcionesPIC con_formula{pic.formula.value_or(codec::pic::Formula::Europea), pic.plantilla};
  return sesion.Cargar(origen, desde) && sesion.Convertir(origen, destino, [&](const std::string& d) {
    if (hacia == Formato::QIM) {
      ModuloDe(desde).AQIM(d);
    } else if (hacia == Formato::PCX) {
      FormatoQIM::QIMaPCX(d);
    } else {
      FormatoQIM::QIMaPIC(d, con_formula);
    }
  });
}

}  // namespace imagiro
