#include "cli/Conversion.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <variant>

#include "cli/Sesion.hpp"
#include "pipeline/FuenteCargada.hpp"
#include "formats/Formatos.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {

namespace {

// A folder of its own for the QIM a conversion goes through; removed with
// what it holds.
class CarpetaDePaso {
 public:
  CarpetaDePaso() {
    const char* tmp = std::getenv("TMPDIR");
    std::string plantilla = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/imagiro-XXXXXX";
    if (::mkdtemp(plantilla.data()) == nullptr) throw EInOutError(codigo_es::kAccesoDenegado);
    ruta_ = plantilla;
  }
  ~CarpetaDePaso() {
    std::error_code e;
    std::filesystem::remove_all(ruta_, e);
  }
  CarpetaDePaso(const CarpetaDePaso&) = delete;
  CarpetaDePaso& operator=(const CarpetaDePaso&) = delete;

  std::string QIM() const { return ruta_ + "/paso.qim"; }

 private:
  std::string ruta_;
};

bool ConvertirCargado(Sesion& sesion, const std::string& origen, Formato desde, const std::string& destino,
                      Formato hacia, const OpcionesPIC& pic) {
  return sesion.Convertir(origen, destino, [&](const std::string& d) {
    if (hacia == Formato::QIM) {
      ModuloDe(desde).AQIM(d);
    } else if (hacia == Formato::PCX) {
      FormatoQIM::QIMaPCX(d);
    } else {
      FormatoQIM::QIMaPIC(d, pic);
    }
  });
}

// Loads a file as the load dispatch does. A true-colour picture is lent to
// the conversion, which then need not decode it again; any other is not
// kept: a conversion holds one picture.
bool Cargar(Sesion& sesion, const std::string& ruta, Formato formato) {
  const bool bien = sesion.Cargar(ruta, formato);
  if (auto* color = std::get_if<ImagenColor>(&sesion.visor().Imagen()); bien && color != nullptr) {
    PrestarColor(std::move(*color));
  }
  sesion.visor().Imagen() = std::monostate{};
  return bien;
}

}  // namespace

bool HayConversion(Formato desde, Formato hacia) {
  if (desde == Formato::QIM) return hacia == Formato::PCX || hacia == Formato::PIC;
  return (hacia == Formato::QIM || hacia == Formato::PCX || hacia == Formato::PIC) && hacia != desde &&
         ModuloDe(desde).AQIM != nullptr;
}

std::string SinConversion(Formato desde, Formato hacia) {
  return "no hay conversion de " + std::string(NombreDeFormato(desde)) + " a " +
         std::string(NombreDeFormato(hacia));
}

bool ConvertirArchivo(const std::string& origen, Formato desde, const std::string& destino,
                      Formato hacia, const OpcionesPIC& pic, std::ostream& errores) {
  const OpcionesPIC con_formula{pic.formula.value_or(codec::pic::Formula::Europea), pic.plantilla};
  if (desde == Formato::QIM || hacia == Formato::QIM) {
    Sesion sesion(errores);
    return Cargar(sesion, origen, desde) && ConvertirCargado(sesion, origen, desde, destino, hacia, con_formula);
  }
  // To PCX or PIC from another format: through a QIM of its own, as a user
  // of the program would go.
  Sesion sesion(errores);
  std::optional<CarpetaDePaso> paso;
  if (!sesion.Ejecutar(origen, [&] { paso.emplace(); })) return false;
  if (!Cargar(sesion, origen, desde) ||
      !ConvertirCargado(sesion, origen, desde, paso->QIM(), Formato::QIM, con_formula)) {
    return false;
  }
  return Cargar(sesion, paso->QIM(), Formato::QIM) &&
         ConvertirCargado(sesion, origen, Formato::QIM, destino, hacia, con_formula);
}

}  // namespace imagiro
