/*
 * Composes shell commands for external image tools and runs them. Each entry of kLectoresPCX pairs
 * a presence check with a function that only builds a command; DecodificarCon runs it and gathers
 * its complaints. Check Disponible first: without ImageMagick its command would start with an
 * empty program name.
 */
#include "comun/Pares.hpp"

#include <cstdlib>
#include <filesystem>

#include "comun/Ayuda.hpp"

namespace imagiro::prueba {

namespace {

// Written for a shell's single quotes.
constexpr const char* kGuionPillow = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
open(sys.argv[2] + ".modo", "w").write(im.mode)
open(sys.argv[2] + ".idx", "wb").write(im.tobytes())
if im.mode == "P":
    open(sys.argv[2] + ".pal", "wb").write(bytes(im.getpalette()))
im.convert("RGB").save(sys.argv[2] + ".ppm")
)";

}  // namespace

// Zero is success; other values are a raw wait status, so on Linux an exit code of 1 arrives as
// 256.
int Ejecutar(const std::string& orden) { return std::system(orden.c_str()); }

// The text must hold no single quote, which would end the quoting early.
std::string Entre(const std::string& s) { return "'" + s + "'"; }

std::string ImageMagick() {
  for (const char* ruta : {"/usr/bin/convert-im6.q16", "/usr/bin/convert"}) {
    if (std::filesystem::exists(ruta)) return ruta;
  }
  return {};
}

bool HayPillow() {
  // The interpreter can exist without the library, so the import itself is tried.
  return std::filesystem::exists(kPython) &&
         Ejecutar(std::string(kPython) + " -c 'import PIL' 2>/dev/null") == 0;
}

bool HayNetpbm() { return std::filesystem::exists("/usr/bin/pcxtoppm"); }

const Lector kLectoresPCX[3] = {
    {"ImageMagick", [] { return !ImageMagick().empty(); },
     [](const std::string& archivo, const std::string& salida) {
       // A depth of 8 gives the maximum of 255 that LeerPPM insists on.
       return ImageMagick() + " " + Entre(archivo) + " -depth 8 " + Entre("ppm:" + salida + ".ppm");
     }},
    {"Pillow", HayPillow,
     [](const std::string& archivo, const std::string& salida) {
       return std::string(kPython) + " -c " + Entre(kGuionPillow) + " " + Entre(archivo) + " " + Entre(salida);
     }},
    {"netpbm", HayNetpbm,
     [](const std::string& archivo, const std::string& salida) {
       // This tool writes the picture to standard output, hence the redirection.
       return "/usr/bin/pcxtoppm " + Entre(archivo) + " > " + Entre(salida + ".ppm");
     }},
};

std::string DecodificarCon(const Lector& lector, const std::string& archivo, const std::string& salida,
                           std::string* queja) {
  const std::string orden = lector.Orden(archivo, salida) + " 2> " + Entre(salida + ".err");
  const int estado = Ejecutar(orden);
  const Bytes err = LeerTodo(salida + ".err");
  if (queja != nullptr) *queja = orden + "\n" + std::string(err.begin(), err.end());
  // Files left by a failed run may exist, but their stem is not returned.
  return estado == 0 ? salida : std::string();
}

}  // namespace imagiro::prueba
