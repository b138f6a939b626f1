#include <algorithm>
#include <filesystem>
#include <strings.h>
#include <vector>

#include "formats/FormatoQIM.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/FuenteCargada.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoQIM {

namespace pic = codec::pic;

namespace {

constexpr const char* kNombrePlantilla = "piccabec.era";

// True when the current folder holds the template, in any case.
bool HayPlantillaLocal() {
  namespace fs = std::filesystem;
  std::error_code e;
  for (fs::directory_iterator i(".", e); !e && i != fs::directory_iterator(); i.increment(e)) {
    if (::strcasecmp(i->path().filename().c_str(), kNombrePlantilla) == 0) return true;
  }
  return false;
}

std::string RutaPlantilla(const std::string& pedida) {
  if (!pedida.empty()) return pedida;
  return HayPlantillaLocal() ? kNombrePlantilla : PlantillaInstalada();
}

// Opens `a` by `nombre` without the automatic check; a failure is reported
// naming that file and ends the command.
void AbrirONombrar(Archivo& a, const std::string& nombre) {
  a.Asignar(nombre);
  a.Abrir(Comprobacion::Desactivada);
  if (ComprobarES(1, nombre)) throw EAbandono();
}

pic::Formula Preguntar() {
  const bool americana = cajas().Pregunta(
      "MENSAJE IMPORTANTE",
      "Esta aplicación utiliza por defecto la  fórmula europea para pasar a blanco y negro. "
      "¿Desea utilizar la fórmula americana?");
  return americana ? pic::Formula::Americana : pic::Formula::Europea;
}

}  // namespace

std::string PlantillaInstalada() {
  std::error_code e;
  const auto programa = std::filesystem::read_symlink("/proc/self/exe", e);
  if (!e) {
    const auto junto = programa.parent_path() / ".." / "share" / "imagiro" / kNombrePlantilla;
    if (std::filesystem::is_regular_file(junto, e)) return junto.lexically_normal().string();
  }
  return std::string(IMAGIRO_DATOS_DIR) + "/" + kNombrePlantilla;
}

void QIMaPIC(const std::string& destino) { QIMaPIC(destino, {}); }

// The loaded file opened again by its name; the palette of the loaded picture.
void QIMaPIC(const std::string& destino, const OpcionesPIC& opciones) {
  const Estado& e = estado();
  const Cargada& cargada = ComprobarCargada(e.cargada, Formato::QIM);
  pic::Opciones o;
  o.formula = opciones.formula ? *opciones.formula : Preguntar();

  Archivo fuente;
  AbrirONombrar(fuente, e.NombreFuente);
  ComprobarMismaFuente(fuente, cargada.identidad, Formato::QIM);
  Archivo plantilla;
  AbrirONombrar(plantilla, RutaPlantilla(opciones.plantilla));
  plantilla.LeerBloque(o.plantilla.data(), o.plantilla.size());
  pic::Escritor salida(destino, cargada.paleta, o, Comprobacion::Desactivada);
  if (ComprobarES(1, destino)) throw EAbandono();

  fuente.Posicionar(codec::qim::kInicioPixeles);
  const std::int32_t ancho = std::max(e.CabeceraQIM.Ancho(), 0);
  const std::int32_t h = std::min(std::max(e.CabeceraQIM.Alto(), 0), pic::kLado);
  const codec::Progreso avance = ProgresoEnIndicador(h);
  porciento().Visible(true);
  // One read per row takes the whole QIM row; past 512 it is not written.
  std::vector<std::uint8_t> fila(static_cast<std::size_t>(ancho));
  for (std::int32_t r = 1; r <= h; ++r) {
    fuente.LeerBloque(fila.data(), fila.size());
    salida.EscribirFila(fila.data(), ancho);
    avance(r);
  }
  porciento().Visible(false);
  salida.Terminar();
}

}  // namespace imagiro::FormatoQIM
