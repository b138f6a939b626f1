// A program that knows IMAGIRO only by its installed headers and library:
// it writes a QIM into the folder it is given, reads it back, converts it,
// writes a PIC with the library's own header template, and prints what it
// found.
#include <imagiro/imagiro.hpp>

#include <cstdint>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string carpeta = argv[1];
  const std::uint8_t pixeles[] = {0, 1, 2, 2, 1, 0};
  imagiro::Paleta paleta{};
  paleta[1] = {255, 0, 0};
  paleta[2] = {0, 0, 255};
  try {
    imagiro::EscribirQIM(carpeta + "/prueba.qim", {.ancho = 3, .alto = 2, .datos = pixeles, .paso = 3},
                         paleta);
    const imagiro::Imagen im = imagiro::Leer(carpeta + "/prueba.qim");
    std::uint8_t rgb[3 * 2 * 3];
    im.rgb(rgb);
    std::printf("%s %d x %d, pixel 1: %d %d %d\n", imagiro::NombreDeFormato(im.formato()).data(),
                im.ancho(), im.alto(), rgb[3], rgb[4], rgb[5]);
    for (const imagiro::Campo& c : im.cabecera()) std::printf("%s = %s\n", c.nombre.c_str(), c.valor.c_str());
    imagiro::Convertir(carpeta + "/prueba.qim", carpeta + "/copia.qim");
    const imagiro::Imagen copia = imagiro::Leer(carpeta + "/copia.qim");
    std::printf("copia: %d x %d\n", copia.ancho(), copia.alto());
    imagiro::EscribirPIC(carpeta + "/gris.pic", {.ancho = 3, .alto = 2, .datos = pixeles, .paso = 3});
    imagiro::Leer(carpeta + "/no-esta.qim");
  } catch (const imagiro::ErrorES& e) {
    std::printf("error %d: %s\n", e.Codigo(), e.what());
    return 0;
  } catch (const imagiro::Error& e) {
    std::printf("%s\n", e.what());
  }
  return 1;
}
