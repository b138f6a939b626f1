#include "formats/FormatoQIMaPIC.hpp"

#include <algorithm>
#include <filesystem>
#include <strings.h>
#include <vector>

#include "formats/FormatoPIC.hpp"
#include "formats/FormatoQIM.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"
#include "real48/Real48.hpp"

namespace imagiro::FormatoQIM {

namespace {

constexpr const char* kNombrePlantilla = "piccabec.era";
constexpr std::uint8_t kRelleno = 126;

// The nearest 6-byte real to n / 1000: a quotient of exact integers,
// rounded once.
Real48 Milesimas(std::int64_t n) { return Real48::DeEntero(n) / Real48::DeEntero(1000); }

// True when the current folder holds the template, in any case.
bool HayPlantillaLocal() {
  namespace fs = std::filesystem;
  std::error_code e;
  for (fs::directory_iterator i(".", e); !e && i != fs::directory_iterator(); i.increment(e)) {
    if (::strcasecmp(i->path().filename().c_str(), kNombrePlantilla) == 0) return true;
  }
  return false;
}

std::string RutaPlantilla() {
  const std::string& pedida = estado().plantilla_pic;
  if (!pedida.empty()) return pedida;
  return HayPlantillaLocal() ? kNombrePlantilla : PlantillaInstalada();
}

// Opens `a` by `nombre` without the automatic check; a failure is reported
// naming that file and ends the command.
void AbrirONombrar(Archivo& a, const std::string& nombre, bool crear) {
  a.Asignar(nombre);
  if (crear) {
    a.Crear(Comprobacion::Desactivada);
  } else {
    a.Abrir(Comprobacion::Desactivada);
  }
  if (ComprobarES(1, nombre)) throw EAbandono();
}

}  // namespace

const Coeficientes& CoeficientesDe(Formula formula) {
  static const Coeficientes americana{Milesimas(299), Milesimas(587), Milesimas(114)};
  static const Coeficientes europea{Milesimas(222), Milesimas(707), Milesimas(71)};
  return formula == Formula::Americana ? americana : europea;
}

std::array<std::uint8_t, 256> TablaGrises(const Paleta& paleta, Formula formula) {
  const Coeficientes& c = CoeficientesDe(formula);
  std::array<std::uint8_t, 256> tabla{};
  for (std::size_t v = 0; v < paleta.size(); ++v) {
    const Real48 r = Real48::DeEntero(paleta[v].r) * c.rojo;
    const Real48 g = Real48::DeEntero(paleta[v].g) * c.verde;
    const Real48 b = Real48::DeEntero(paleta[v].b) * c.azul;
    // Each triple adds up to 1 within a few units of the 40th bit, so the
    // result lies in 0..255.
    tabla[v] = static_cast<std::uint8_t>(Round((r + g) + b));
  }
  return tabla;
}

std::string PlantillaInstalada() {
  std::error_code e;
  const auto programa = std::filesystem::read_symlink("/proc/self/exe", e);
  if (!e) {
    const auto junto = programa.parent_path() / ".." / "share" / "imagiro" / kNombrePlantilla;
    if (std::filesystem::is_regular_file(junto, e)) return junto.lexically_normal().string();
  }
  return std::string(IMAGIRO_DATOS_DIR) + "/" + kNombrePlantilla;
}

void QIMaPIC(const std::string& destino) {
  const bool americana = cajas().Pregunta(
      "MENSAJE IMPORTANTE",
      "Esta aplicación utiliza por defecto la  fórmula europea para pasar a blanco y negro. "
      "¿Desea utilizar la fórmula americana?");
  const Formula formula = americana ? Formula::Americana : Formula::Europea;

  Archivo fuente;
  AbrirONombrar(fuente, estado().NombreFuente, false);
  Archivo plantilla;
  AbrirONombrar(plantilla, RutaPlantilla(), false);
  Archivo pic;
  AbrirONombrar(pic, destino, true);

  std::uint8_t cabecera[FormatoPIC::kTamCabecera];
  plantilla.LeerBloque(cabecera, sizeof cabecera);
  pic.EscribirBloque(cabecera, sizeof cabecera);
  fuente.Posicionar(codec::qim::kInicioPixeles);
  porciento().Progress(0);
  porciento().Visible(true);

  const std::int32_t lado = FormatoPIC::kLado;
  const std::int32_t ancho = std::max(estado().CabeceraQIM.Ancho(), 0);
  const std::int32_t alto = std::max(estado().CabeceraQIM.Alto(), 0);
  const std::int32_t w = std::min(ancho, lado);
  const std::int32_t h = std::min(alto, lado);
  const Real48 paso = PasoProgreso(h);
  const auto grises = TablaGrises(PaletaActual.tabla, formula);

  // One read per row takes the whole QIM row; past 512 it is discarded.
  std::vector<std::uint8_t> fila(static_cast<std::size_t>(std::max(ancho, lado)));
  std::uint8_t guardada[FormatoPIC::kFila];
  for (std::int32_t r = 1; r <= h; ++r) {
    fuente.LeerBloque(fila.data(), static_cast<std::size_t>(ancho));
    for (std::int32_t x = 0; x < w; ++x) fila[x] = grises[fila[x]];
    std::fill(fila.begin() + w, fila.begin() + lado, kRelleno);
    FormatoPIC::AplicarGiro(fila.data(), guardada);
    pic.EscribirBloque(guardada, sizeof guardada);
    porciento().Progress(ValorProgreso(paso, r));
  }
  if (h < lado) {
    const std::vector<std::uint8_t> relleno(static_cast<std::size_t>(lado - h) * FormatoPIC::kFila,
                                            kRelleno);
    pic.EscribirBloque(relleno.data(), relleno.size());
  }
  porciento().Visible(false);
  pic.Cerrar();
}

}  // namespace imagiro::FormatoQIM
