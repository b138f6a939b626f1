/*
 * Locates a PIC header template and loads its fixed-size block, preferring the caller's path, then
 * the data folder beside the loaded library, then the folder fixed at build time.
 */
#include "api/Plantilla.hpp"

#include <dlfcn.h>

#include <filesystem>

namespace imagiro {

namespace {

std::string PlantillaDeLaBiblioteca() {
  namespace fs = std::filesystem;
  Dl_info info{};
  // Asking for the address of a function in this library gives the path it was loaded from, so an
  // installation that has been moved still finds its data.
  if (::dladdr(reinterpret_cast<void*>(&LeerPlantilla), &info) != 0 && info.dli_fname != nullptr) {
    const fs::path junto =
        fs::path(info.dli_fname).parent_path() / IMAGIRO_DE_LIB_A_DATOS / "piccabec.era";
    std::error_code e;
    // The error_code form doesn't throw, so a failed lookup just leads to the fallback.
    if (fs::is_regular_file(junto, e)) return junto.lexically_normal().string();
  }
  return std::string(IMAGIRO_DATOS_DIR) + "/piccabec.era";
}

}  // namespace

codec::pic::Cabecera LeerPlantilla(const std::string& ruta) {
  Archivo plantilla;
  plantilla.Asignar(ruta.empty() ? PlantillaDeLaBiblioteca() : ruta);
  plantilla.Abrir();
  codec::pic::Cabecera cabecera{};
  plantilla.LeerBloque(cabecera.data(), cabecera.size());
  return cabecera;
}

}  // namespace imagiro
