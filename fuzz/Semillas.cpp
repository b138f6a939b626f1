// Writes the seeds made in code: a few small well-formed files of every
// format, into FOLDER/<format>/.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "comun/Muestras.hpp"

int main(int argc, char** argv) {
  using imagiro::Formato;
  if (argc != 2) {
    std::fprintf(stderr, "Uso: %s CARPETA\n", argv[0]);
    return 2;
  }
  const std::filesystem::path carpeta = argv[1];
  // A format's seeds differ in size alone; 3x2, for example, becomes muestra-3x2 in that format's
  // folder.
  const std::pair<std::int32_t, std::int32_t> tamanos[] = {{1, 1}, {3, 2}, {16, 9}, {40, 30}};
  for (Formato f : {Formato::QIM, Formato::PIC, Formato::BMP, Formato::TGA, Formato::PCX,
                    Formato::GIF, Formato::PNG, Formato::JPEG}) {
    const std::filesystem::path dir = carpeta / std::string(imagiro::NombreDeFormato(f));
    // A folder that already exists is accepted, and the writes below replace files of the same
    // name, so the program can run again over the same folder.
    std::filesystem::create_directories(dir);
    for (const auto& [ancho, alto] : tamanos) {
      const auto bytes = imagiro::prueba::Muestra(f, ancho, alto);
      const std::string nombre = "muestra-" + std::to_string(ancho) + "x" + std::to_string(alto) +
                                 "." + imagiro::prueba::ExtensionDe(f);
      std::ofstream(dir / nombre, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      // Leaves the loop over sizes, not the one over formats: PIC gets the single file named for
      // 1x1, and BMP and the rest still follow.
      if (f == Formato::PIC) break;  // one size only
    }
  }
  return 0;
}
