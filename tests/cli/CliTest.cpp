/*
 * Runs the command line inside the test process through Ejecutar and compares the status, the
 * texts or the files written. The last two tests use the built program instead, for what a call in
 * the process can't show: the status that reaches the shell and the libraries it links. Input
 * pictures are built in memory and written to a temporary folder first.
 */
#include "cli/Orden.hpp"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <QImage>

#include "comun/Ayuda.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
using prueba::Ejecutar;

TEST(Cli, InfoPrintsTheListingLineByLine) {
  prueba::CarpetaTemporal dir;
  const auto r = Ejecutar({"info", dir.Escribir("a.qim", prueba::ArchivoQIM(3, 2, Bytes(6)))});
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(r.salida,
            "Tipo (1) : Q\nTipo (2) : I\nOffset : 1280\nancho : 3\nalto : 2\nBits por pixel : 8\n");
  EXPECT_EQ(r.errores, "");
}

TEST(Cli, RenderWritesWhatTheViewerShows) {
  prueba::CarpetaTemporal dir;
  Paleta p{};
  p[1] = {255, 0, 10};
  // The pixels 1, 0 look up entry 1 and then entry 0, which p{} leaves black, so the body of the
  // PPM must be 255 0 10 0 0 0.
  const std::string qim = dir.Escribir("a.qim", prueba::ArchivoQIM(2, 1, {1, 0}, p));
  ASSERT_EQ(Ejecutar({"render", qim, dir / "a.ppm"}).estado, 0);
  const Bytes esperado = [] {
    const std::string c = "P6\n2 1\n255\n";
    Bytes b(c.begin(), c.end());
    b.insert(b.end(), {255, 0, 10, 0, 0, 0});
    return b;
  }();
  EXPECT_EQ(prueba::LeerTodo(dir / "a.ppm"), esperado);
  ASSERT_EQ(Ejecutar({"render", qim, dir / "a.png"}).estado, 0);
  const QImage png(QString::fromStdString(dir / "a.png"), "PNG");
  ASSERT_EQ(png.size(), QSize(2, 1));
  // The PNG must keep indices and a palette; pixel() looks the colour up, so the two checks below
  // cover both.
  EXPECT_EQ(png.format(), QImage::Format_Indexed8);
  EXPECT_EQ(png.pixel(0, 0), qRgb(255, 0, 10));
  EXPECT_EQ(png.pixel(1, 0), qRgb(0, 0, 0));
}

TEST(Cli, ExitStatusesAndMessages) {
  prueba::CarpetaTemporal dir;
  Bytes malo = prueba::ArchivoQIM(1, 1, {0});
  malo[0] = 'X';
  const std::string qim_malo = dir.Escribir("m.qim", malo);
  const std::string qim = dir.Escribir("b.qim", prueba::ArchivoQIM(1, 1, {0}));
  struct Caso {
    std::vector<std::string> args;
    int estado;
    // Empty means that the exact text is not compared; with status 2 only the program's prefix is
    // looked for.
    std::string errores;
  };
  // Status 1 goes with a file that can't be opened or is not what its extension says, 2 with a
  // command refused as given: an unknown order, an extension not accepted there, an unknown
  // formula, or --formula for a PCX.
  const Caso casos[] = {
      {{"info", qim_malo}, 1, "imagiro-cli: " + qim_malo + ": No es un QIM.\n"},
      {{"info", dir / "falta.qim"}, 1, "imagiro-cli: Can't open file - " + dir / "falta.qim" + "\n"},
      {{"render", qim, dir / "x.bmp"}, 2, ""},
      {{"info", dir / "a.webp"}, 2, ""},
      {{"convert", qim, dir / "x.gif"}, 2, ""},
      {{"convert", qim, dir / "x.qim"}, 2, ""},
      {{"convert", qim, dir / "x.pic", "--formula", "rara"}, 2, ""},
      {{"convert", qim, dir / "x.pcx", "--formula", "americana"}, 2, ""},
      {{"bailar"}, 2, ""},
      {{}, 2, ""},
  };
  for (const Caso& c : casos) {
    const auto r = Ejecutar(c.args);
    EXPECT_EQ(r.estado, c.estado) << c.args.size();
    if (!c.errores.empty()) {
      EXPECT_EQ(r.errores, c.errores);
    }
    if (c.estado == 2) {
      EXPECT_NE(r.errores.find("imagiro-cli: "), std::string::npos);
    }
  }
}

TEST(Cli, HelpAndVersion) {
  EXPECT_EQ(Ejecutar({"--help"}).estado, 0);
  for (const char* uso : {"info FICHERO", "render FICHERO SALIDA", "miniatura [-s TAMANO] FICHERO SALIDA",
                          "convert ORIGEN DESTINO", "convert ORIGEN... -d CARPETA"}) {
    EXPECT_NE(Ejecutar({"--help"}).salida.find(uso), std::string::npos) << uso;
  }
  EXPECT_EQ(Ejecutar({"convert", "-h"}).salida, Ejecutar({"--help"}).salida);
  EXPECT_EQ(Ejecutar({"--version"}).salida, std::string("imagiro-cli ") + IMAGIRO_VERSION + "\n");
}

TEST(Cli, TheProgramReturnsTheStatusToTheShell) {
  prueba::CarpetaTemporal dir;
  const std::string qim = dir.Escribir("b.qim", prueba::ArchivoQIM(1, 1, {0}));
  const std::string cli = IMAGIRO_CLI;
  const std::pair<std::string, int> casos[] = {
      {cli + " info " + qim + " > /dev/null", 0},
      {cli + " info " + dir / "no.qim" + " 2> /dev/null", 1},
      {cli + " 2> /dev/null", 2},
  };
  for (const auto& [orden, estado] : casos) {
    // std::system returns a wait status, not the exit code, so the code is taken out with
    // WEXITSTATUS, which has a meaning only if WIFEXITED holds.
    const int r = std::system(orden.c_str());
    ASSERT_TRUE(WIFEXITED(r));
    EXPECT_EQ(WEXITSTATUS(r), estado) << orden;
  }
}

// The test itself uses QImage, so only the program's own file can show whether it depends on Qt.
TEST(Cli, TheProgramLinksNoQt) {
  FILE* ldd = ::popen((std::string("ldd ") + IMAGIRO_CLI).c_str(), "r");
  ASSERT_NE(ldd, nullptr);
  std::string bibliotecas;
  char linea[512];
  while (std::fgets(linea, sizeof linea, ldd) != nullptr) bibliotecas += linea;
  ASSERT_EQ(::pclose(ldd), 0);
  // Finding a library that must be there proves that the listing has content; an empty one would
  // pass the Qt check below.
  EXPECT_NE(bibliotecas.find("libspng"), std::string::npos) << bibliotecas;
  EXPECT_EQ(bibliotecas.find("libQt"), std::string::npos) << bibliotecas;
}

}  // namespace
}  // namespace imagiro
