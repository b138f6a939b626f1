// GIF files through imagiro-cli: the listing, the picture and the conversion.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/Cli.hpp"
#include "comun/Ayuda.hpp"
#include "formats/GIFPrueba.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;

// Takes one small GIF through the three commands. The streams are shared by the runs: `salida` is
// compared right after the listing, before anything else can be added to it, while `errores` is
// compared at the end and so covers all three.
TEST(CliGIF, InfoRenderAndConvert) {
  prueba::CarpetaTemporal dir;
  // 2 x 2, interlaced, 4 colours: entry i is (i, 255 - i, 7i).
  const std::string gif = dir.Escribir("a.gif", prueba::gif::ArchivoGIF(2, 2, {0, 1, 2, 3}, 2, true));
  std::ostringstream salida, errores;
  ASSERT_EQ(EjecutarCli({"info", gif}, salida, errores), 0);
  EXPECT_EQ(salida.str(),
            "Tipo : GIF\nVersión : 89a\nPosición izda.de la imagen : 0\n"
            "Posición superior de la imagen : 0\nAncho de la imagen : 2\nAlto de la imagen : 2\n"
            "Ancho de la pantalla : 2\nAlto de la pantalla : 2\nIndice del color de fondo : 0\n");

  ASSERT_EQ(EjecutarCli({"render", gif, dir / "a.ppm"}, salida, errores), 0);
  const std::string c = "P6\n2 2\n255\n";
  Bytes ppm(c.begin(), c.end());
  // Each pixel is its palette entry written out: index 2 gives 2, 255 - 2 = 253 and 7 × 2 = 14.
  ppm.insert(ppm.end(), {0, 255, 0, 1, 254, 7, 2, 253, 14, 3, 252, 21});
  EXPECT_EQ(prueba::LeerTodo(dir / "a.ppm"), ppm);

  ASSERT_EQ(EjecutarCli({"convert", gif, dir / "a.qim"}, salida, errores), 0);
  const Bytes qim = prueba::LeerTodo(dir / "a.qim");
  // The pixels start at offset 1280, so a 2 × 2 picture ends at 1284. They are the GIF's own
  // indices, in row order from the top.
  ASSERT_EQ(qim.size(), 1284u);
  EXPECT_EQ(qim[14], 2);
  EXPECT_EQ(Bytes(qim.begin() + 1280, qim.end()), (Bytes{0, 1, 2, 3}));
  EXPECT_EQ(errores.str(), "");
}

TEST(CliGIF, NotAGif) {
  prueba::CarpetaTemporal dir;
  std::ostringstream salida, errores;
  // Six bytes are enough to hold a signature and version, so the file is refused for what it says
  // and not for its length.
  const std::string gif = dir.Escribir("m.gif", {'P', 'N', 'G', 0, 0, 0});
  EXPECT_EQ(EjecutarCli({"info", gif}, salida, errores), 1);
  EXPECT_EQ(errores.str(), "imagiro-cli: " + gif + ": No es un GIF.\n");
}

// Two files with a good header but no complete picture: one is cut in its data, the other goes
// from the colour table straight to the trailer. Both must fail whenever the picture is needed,
// each with its own message, and still be listed.
TEST(CliGIF, DamagedOrEmptyFilesFailRenderAndConvertAndAreStillListed) {
  prueba::CarpetaTemporal dir;
  Bytes cortado = prueba::gif::ArchivoGIF(20, 20, Bytes(400, 1), 8);
  cortado.resize(cortado.size() - 10);  // inside the image data
  Bytes vacio = prueba::gif::Cabecera(2, 1, prueba::gif::Colores(2));
  // 0x3B is the GIF trailer, which ends the file before any image block.
  vacio.push_back(0x3B);
  const std::string danado = dir.Escribir("d.gif", cortado);
  const std::string sin_imagen = dir.Escribir("v.gif", vacio);
  const std::pair<std::string, std::string> casos[] = {
      {danado, "imagiro-cli: El fichero GIF está dañado y solo se ha podido leer una parte - " + danado + "\n"},
      {sin_imagen, "imagiro-cli: El fichero GIF no contiene ninguna imagen - " + sin_imagen + "\n"},
  };
  for (const auto& [gif, mensaje] : casos) {
    for (const std::string& salida : {dir / "a.ppm", dir / "a.qim"}) {
      // Fresh streams for each run, so that the message can be compared whole.
      std::ostringstream s, errores;
      // The target's extension picks the command: a PPM is rendered, a QIM is converted.
      const std::string orden = salida.ends_with(".ppm") ? "render" : "convert";
      EXPECT_EQ(EjecutarCli({orden, gif, salida}, s, errores), 1) << gif << " " << orden;
      EXPECT_EQ(errores.str(), mensaje) << gif << " " << orden;
      // What could be read of the cut picture must not be left behind as a target that looks
      // complete.
      EXPECT_FALSE(prueba::Existe(salida)) << gif << " " << orden;
    }
    // The listing comes from the header alone: the picture is not read.
    std::ostringstream s, errores;
    EXPECT_EQ(EjecutarCli({"info", gif}, s, errores), 0) << gif;
    EXPECT_TRUE(s.str().starts_with("Tipo : GIF\nVersión : 89a\n")) << s.str();
    EXPECT_EQ(errores.str(), "") << gif;
  }
}

}  // namespace
}  // namespace imagiro
