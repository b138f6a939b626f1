// PNG and JPEG files through imagiro-cli: listing, drawing and conversion to
// QIM, under each extension the program takes.
#include <gtest/gtest.h>

#include "cli/Orden.hpp"
#include "comun/Ayuda.hpp"
#include "comun/Muestras.hpp"
#include "comun/PPM.hpp"

namespace imagiro {
namespace {

using prueba::Ejecutar;

TEST(CliPNGJPEG, InfoRenderAndConvertUnderEveryExtension) {
  prueba::CarpetaTemporal dir;
  struct Caso {
    const char* nombre;
    Formato formato;
    const char* primera_linea_distinta;  // the third line of the listing
  };
  const Caso casos[] = {
      {"a.png", Formato::PNG, "Bits por muestra : 8"},
      {"B.PNG", Formato::PNG, "Bits por muestra : 8"},
      {"c.jpg", Formato::JPEG, "Componentes : 1"},
      {"D.JPEG", Formato::JPEG, "Componentes : 1"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string ruta = dir.Escribir(c.nombre, prueba::Muestra(c.formato, 5, 3));
    const auto info = Ejecutar({"info", ruta});
    EXPECT_EQ(info.estado, 0) << info.errores;
    EXPECT_TRUE(info.salida.starts_with(std::string("Ancho : 5\nAlto : 3\n") + c.primera_linea_distinta + "\n"))
        << info.salida;

    ASSERT_EQ(Ejecutar({"render", ruta, dir / "salida.ppm"}).estado, 0);
    const prueba::ImagenRGB ppm = prueba::LeerPPM(dir / "salida.ppm");
    EXPECT_EQ(ppm.ancho, 5);
    EXPECT_EQ(ppm.alto, 3);

    ASSERT_EQ(Ejecutar({"convert", ruta, dir / "salida.qim"}).estado, 0);
    const prueba::Bytes qim = prueba::LeerTodo(dir / "salida.qim");
    ASSERT_EQ(qim.size(), 1280u + 15);
    // The pattern's indices: exactly from the palette PNG, within the
    // compression's rounding from the grey JPEG.
    for (std::int32_t y = 0; y < 3; ++y) {
      for (std::int32_t x = 0; x < 5; ++x) {
        EXPECT_NEAR(qim[1280 + 5 * y + x], prueba::IndiceDeMuestra(x, y), c.formato == Formato::PNG ? 0 : 2);
      }
    }
  }
}

TEST(CliPNGJPEG, ABrokenFileEndsWithOneMessage) {
  prueba::CarpetaTemporal dir;
  for (const char* nombre : {"roto.png", "roto.jpg"}) {
    const auto r = Ejecutar({"info", dir.Escribir(nombre, {0x89, 'P', 'N', 'G', 0xFF, 0xD8, 0, 0})});
    EXPECT_EQ(r.estado, 1) << nombre;
    EXPECT_EQ(std::count(r.errores.begin(), r.errores.end(), '\n'), 1) << r.errores;
    EXPECT_TRUE(r.errores.starts_with("imagiro-cli: ")) << r.errores;
  }
}

// A photograph to PIC or PCX in one command gives the bytes of the two steps
// a user of the program takes: to QIM, then the QIM to PIC or PCX.
TEST(CliPNGJPEG, ToPICAndPCXInOneCommandAsThroughQIM) {
  prueba::CarpetaTemporal dir;
  const std::string plantilla = dir.Escribir("plantilla.era", [] {
    prueba::Bytes b(512, 0);
    b[9] = 'P';
    b[10] = 'I';
    b[11] = 'C';
    return b;
  }());
  for (const Formato f : {Formato::PNG, Formato::JPEG, Formato::BMP}) {
    const std::string origen = dir.Escribir(std::string("foto.") + prueba::ExtensionDe(f), prueba::Muestra(f, 40, 30));
    SCOPED_TRACE(origen);
    ASSERT_EQ(Ejecutar({"convert", origen, dir / "paso.qim"}).estado, 0);
    for (const char* ext : {"pic", "pcx"}) {
      std::vector<std::string> opciones;
      if (std::string(ext) == "pic") opciones = {"--formula", "americana", "--plantilla", plantilla};
      std::vector<std::string> dos = {"convert", dir / "paso.qim", dir / (std::string("dos.") + ext)};
      std::vector<std::string> una = {"convert", origen, dir / (std::string("una.") + ext)};
      dos.insert(dos.end(), opciones.begin(), opciones.end());
      una.insert(una.end(), opciones.begin(), opciones.end());
      ASSERT_EQ(Ejecutar(dos).estado, 0);
      const auto r = Ejecutar(una);
      ASSERT_EQ(r.estado, 0) << r.errores;
      EXPECT_EQ(prueba::LeerTodo(dir / (std::string("una.") + ext)), prueba::LeerTodo(dir / (std::string("dos.") + ext)));
    }
  }
  // Nothing of the way is left behind.
  const auto r = Ejecutar({"convert", dir / "no-existe.png", dir / "x.pic"});
  EXPECT_EQ(r.estado, 1);
  EXPECT_FALSE(prueba::Existe(dir / "x.pic"));
}

}  // namespace
}  // namespace imagiro
