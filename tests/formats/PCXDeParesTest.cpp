// PCX files the peers write, and the public ones: drawn by IMAGIRO as the
// peers read them back. A tool that is not installed skips its part.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include "cli/Cli.hpp"
#include "comun/Ayuda.hpp"
#include "comun/PPM.hpp"
#include "comun/Pares.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
using prueba::Entre;
using prueba::ImagenRGB;
const prueba::Lector& kImageMagick = prueba::kLectoresPCX[0];
const prueba::Lector& kPillow = prueba::kLectoresPCX[1];

bool Iguales(const ImagenRGB& a, const ImagenRGB& b) {
  return a.ancho == b.ancho && a.alto == b.alto && a.rgb == b.rgb;
}

// What imagiro-cli shows of the file, or an empty picture with the reason.
ImagenRGB Nuestro(const prueba::CarpetaTemporal& dir, const std::string& pcx, std::string* errores) {
  std::ostringstream salida, err;
  std::filesystem::remove(dir / "nuestro.ppm");
  if (EjecutarCli({"render", pcx, dir / "nuestro.ppm"}, salida, err) != kSalidaBien) {
    *errores = err.str();
    return {};
  }
  return prueba::LeerPPM(dir / "nuestro.ppm");
}

// The colours of a QIM file's pixels through its palette, as a picture.
ImagenRGB ColoresQIM(const Bytes& qim, int ancho, int alto) {
  ImagenRGB im{ancho, alto, {}};
  for (std::size_t i = 1280; i < qim.size(); ++i) {
    const std::size_t p = 512 + 3 * std::size_t{qim[i]};
    im.rgb.insert(im.rgb.end(), {qim[p], qim[p + 1], qim[p + 2]});
  }
  return im;
}

// A 13 x 5 source: noise, 65 colours at most.
void EscribirFuentes(const prueba::CarpetaTemporal& dir) {
  std::mt19937 azar(17);
  std::string ppm = "P6\n13 5\n255\n";
  for (int i = 0; i < 13 * 5 * 3; ++i) ppm.push_back(static_cast<char>(azar()));
  dir.Escribir("fuente.ppm", Bytes(ppm.begin(), ppm.end()));
  std::string pbm = "P1\n13 5\n";
  for (int i = 0; i < 13 * 5; ++i) pbm += (azar() % 2) ? "1 " : "0 ";
  dir.Escribir("fuente.pbm", Bytes(pbm.begin(), pbm.end()));
}

TEST(PCXDePares, FilesThePeersWriteAreDrawnAsTheyReadThemBack) {
  prueba::CarpetaTemporal dir;
  EscribirFuentes(dir);
  const auto pillow = [&](const std::string& modo) {
    return std::string(prueba::kPython) + " -c 'import sys; from PIL import Image; " +
           "Image.open(sys.argv[1]).convert(sys.argv[2]).save(sys.argv[3])' " + Entre(dir / "fuente.ppm") +
           " " + modo + " " + Entre(dir / "par.pcx");
  };
  const std::string im = prueba::ImageMagick();
  struct Caso {
    const char* caso;
    const prueba::Lector& autor;  // writes the file and reads it back
    std::string orden;
  };
  const Caso casos[] = {
      {"ImageMagick -type TrueColor", kImageMagick,
       im + " " + Entre(dir / "fuente.ppm") + " -type TrueColor " + Entre(dir / "par.pcx")},
      {"ImageMagick -monochrome", kImageMagick,
       im + " " + Entre(dir / "fuente.pbm") + " -monochrome " + Entre(dir / "par.pcx")},
      {"Pillow mode 1", kPillow, pillow("1")},
      {"Pillow mode L", kPillow, pillow("L")},
      {"Pillow mode P", kPillow, pillow("P")},
      {"Pillow mode RGB", kPillow, pillow("RGB")},
  };
  for (const Caso& c : casos) {
    if (!c.autor.Disponible()) continue;
    std::filesystem::remove(dir / "par.pcx");
    ASSERT_EQ(prueba::Ejecutar(c.orden), 0) << c.caso << ": " << c.orden;
    std::string queja;
    ASSERT_FALSE(prueba::DecodificarCon(c.autor, dir / "par.pcx", dir / "leido", &queja).empty()) << queja;
    const ImagenRGB suyo = prueba::LeerPPM(dir / "leido.ppm");
    ASSERT_EQ(suyo.ancho, 13) << c.caso;
    std::string errores;
    const ImagenRGB nuestro = Nuestro(dir, dir / "par.pcx", &errores);
    EXPECT_TRUE(Iguales(nuestro, suyo)) << c.caso << " " << errores;

    // To QIM and back: the same colours.
    std::ostringstream salida, err;
    ASSERT_EQ(EjecutarCli({"convert", dir / "par.pcx", dir / "par.qim"}, salida, err), kSalidaBien) << err.str();
    EXPECT_TRUE(Iguales(ColoresQIM(prueba::LeerTodo(dir / "par.qim"), 13, 5), suyo)) << c.caso;
  }
}

// Where the peers part ways: ImageMagick's own 1-bit files (it writes them
// from a picture of two colours, here a BMP) store black as 1 under a header
// of black then white, and ImageMagick alone reads them back as its source.
// Pillow and pcxtoppm read them through the header's colours, as we do.
TEST(PCXDePares, OneBitFilesOfImageMagickAreDrawnAsPillowAndNetpbmRead) {
  if (prueba::ImageMagick().empty() || !prueba::HayPillow()) GTEST_SKIP() << "ImageMagick or Pillow missing";
  prueba::CarpetaTemporal dir;
  EscribirFuentes(dir);
  const std::string im = prueba::ImageMagick();
  ASSERT_EQ(prueba::Ejecutar(im + " " + Entre(dir / "fuente.pbm") + " -monochrome " + Entre(dir / "m.bmp")), 0);
  ASSERT_EQ(prueba::Ejecutar(im + " " + Entre(dir / "m.bmp") + " " + Entre(dir / "m.pcx")), 0);
  const Bytes pcx = prueba::LeerTodo(dir / "m.pcx");
  ASSERT_GE(pcx.size(), 128u);
  ASSERT_EQ(pcx[3] * pcx[65], 1) << "not a 1-bit file";
  std::string errores;
  const ImagenRGB nuestro = Nuestro(dir, dir / "m.pcx", &errores);
  for (const prueba::Lector& lector : prueba::kLectoresPCX) {
    if (!lector.Disponible()) continue;
    ASSERT_FALSE(prueba::DecodificarCon(lector, dir / "m.pcx", dir / "l").empty()) << lector.nombre;
    const bool igual = Iguales(nuestro, prueba::LeerPPM(dir / "l.ppm"));
    EXPECT_EQ(igual, lector.nombre != "ImageMagick") << lector.nombre << " " << errores;
  }
}

// Every public PCX file we draw is drawn as at least two of the peers draw
// it; those we refuse are refused by at least two of them.
TEST(PCXDePares, PublicFilesAreDrawnAsMostPeersDrawThem) {
  const std::string datos = prueba::CarpetaDatosPrueba();
  if (datos.empty()) GTEST_SKIP() << "no test data";
  int lectores = 0;
  for (const prueba::Lector& l : prueba::kLectoresPCX) lectores += l.Disponible() ? 1 : 0;
  if (lectores < 2) GTEST_SKIP() << "fewer than two peers";
  prueba::CarpetaTemporal dir;
  int archivos = 0;
  for (const auto& entrada : std::filesystem::recursive_directory_iterator(datos)) {
    std::string ext = entrada.path().extension().string();
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ext != ".pcx") continue;
    ++archivos;
    const std::string ruta = entrada.path().string();
    std::string errores;
    const ImagenRGB nuestro = Nuestro(dir, ruta, &errores);
    int iguales = 0, rechazos = 0;
    for (const prueba::Lector& lector : prueba::kLectoresPCX) {
      if (!lector.Disponible()) continue;
      std::filesystem::remove(dir / "l.ppm");
      if (prueba::DecodificarCon(lector, ruta, dir / "l").empty()) {
        ++rechazos;
        continue;
      }
      if (!nuestro.rgb.empty() && Iguales(nuestro, prueba::LeerPPM(dir / "l.ppm"))) ++iguales;
    }
    if (nuestro.rgb.empty()) {
      EXPECT_GE(rechazos, 2) << ruta << ": " << errores;
    } else {
      EXPECT_GE(iguales, 2) << ruta;
    }
  }
  EXPECT_GT(archivos, 0);
}

}  // namespace
}  // namespace imagiro
