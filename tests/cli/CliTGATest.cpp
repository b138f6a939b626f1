// Targa files through imagiro-cli: listing, drawing and conversion to QIM.
#include <gtest/gtest.h>

#include "cli/Orden.hpp"
#include "comun/Ayuda.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
using prueba::Ejecutar;

// A 2 x 1 image stored bottom row first, 24 bits, uncompressed.
const Bytes kColor = {
    0, 0, 2,                 // no id, no map, true colour
    0, 0, 0, 0, 0,           // map fields
    0, 0, 0, 0,              // origin
    2, 0, 1, 0,              // 2 x 1
    24, 0x00,                // depth, descriptor
    10, 20, 30, 40, 50, 60,  // blue, green, red twice
};
// A 2 x 1 grey image and one without image data.
const Bytes kGris = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0x20, 5, 250};
const Bytes kVacia = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0x20};

TEST(CliTGA, InfoRenderAndConvert) {
  prueba::CarpetaTemporal dir;
  const std::string color = dir.Escribir("c.tga", kColor);
  const auto info = Ejecutar({"info", color});
  EXPECT_EQ(info.estado, 0);
  EXPECT_EQ(info.salida,
            "Long. info. adic.: 0\nPaleta de color : 0\nTipo de imagen : 2\nIndice 1 paleta : 0\n"
            "Elem. paleta : 0\nBits elem. paleta : 0\nOrigen X : 0\nOrigen Y : 0\nAncho : 2\n"
            "Alto : 1\nBits por pixels : 24\nVarios campos : 0\n");

  ASSERT_EQ(Ejecutar({"render", color, dir / "c.ppm"}).estado, 0);
  const std::string c = "P6\n2 1\n255\n";
  Bytes ppm(c.begin(), c.end());
  ppm.insert(ppm.end(), {30, 20, 10, 60, 50, 40});
  EXPECT_EQ(prueba::LeerTodo(dir / "c.ppm"), ppm);

  ASSERT_EQ(Ejecutar({"convert", dir.Escribir("g.tga", kGris), dir / "g.qim"}).estado, 0);
  const Bytes qim = prueba::LeerTodo(dir / "g.qim");
  ASSERT_EQ(qim.size(), 1282u);
  EXPECT_EQ((Bytes{qim[512 + 3 * 250], qim[1280], qim[1281]}), (Bytes{250, 5, 250}));
}

TEST(CliTGA, TrueColourConvertsAndAnEmptyFileWritesNothing) {
  prueba::CarpetaTemporal dir;
  const auto color = Ejecutar({"convert", dir.Escribir("c.tga", kColor), dir / "c.qim"});
  EXPECT_EQ(color.estado, 0);
  EXPECT_EQ(color.errores, "");
  EXPECT_EQ(prueba::LeerTodo(dir / "c.qim").size(), 1282u);

  // The console line once for the load and once for the conversion.
  const std::string tga = dir.Escribir("v.tga", kVacia);
  const auto vacia = Ejecutar({"convert", tga, dir / "v.qim"});
  EXPECT_EQ(vacia.estado, 1);
  const std::string linea = "imagiro-cli: " + tga + ": No hay datos de imagen\n";
  EXPECT_EQ(vacia.errores, linea + linea);
  EXPECT_FALSE(prueba::Existe(dir / "v.qim"));
}

}  // namespace
}  // namespace imagiro
