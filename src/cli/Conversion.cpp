#include "cli/Conversion.hpp"

#include "cli/Sesion.hpp"
#include "formats/FormatoQIM.hpp"
#include "formats/Formatos.hpp"

namespace imagiro {

Conversor ConversorDe(Formato desde, Formato hacia) {
  if (hacia == Formato::QIM) return ModuloDe(desde).AQIM;
  if (desde == Formato::QIM && hacia == Formato::PCX) return FormatoQIM::QIMaPCX;
  if (desde == Formato::QIM && hacia == Formato::PIC) return FormatoQIM::QIMaPIC;
  return nullptr;
}

std::string SinConversion(Formato desde, Formato hacia) {
  return "no hay conversion de " + std::string(NombreDeFormato(desde)) + " a " +
         std::string(NombreDeFormato(hacia));
}

bool ConvertirArchivo(const std::string& origen, Formato desde, const std::string& destino,
                      Conversor convertir, const OpcionesPIC& pic, std::ostream& errores) {
  Sesion sesion(errores);
  sesion.cajas().Responder(pic.americana.value_or(false));
  FormatoQIM::estado().plantilla_pic = pic.plantilla;
  return sesion.Cargar(origen, desde) && sesion.Convertir(origen, destino, convertir);
}

}  // namespace imagiro
