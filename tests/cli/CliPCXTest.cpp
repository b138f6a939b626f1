/*
 * Takes a picture from QIM to PCX and back through the command line, and checks the listing and
 * the rendered colours on the way. A second test gives a PCX with a bad header to the commands and
 * expects one message and no target.
 */
#include <gtest/gtest.h>

#include "cli/Orden.hpp"
#include "comun/Ayuda.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
using prueba::Ejecutar;

TEST(CliPCX, ConvertsBothWaysListsAndRenders) {
  prueba::CarpetaTemporal dir;
  Paleta p{};
  p[1] = {255, 0, 10};
  p[200] = {0, 9, 8};
  // The rows are 1 1 1 and 200 200 1. In PCX a byte of 192 or more marks a run, so index 200 can
  // only be stored inside one.
  const Bytes pixeles = {1, 1, 1, 200, 200, 1};
  const std::string qim = dir.Escribir("a.qim", prueba::ArchivoQIM(3, 2, pixeles, p));
  ASSERT_EQ(Ejecutar({"convert", qim, dir / "b.pcx"}).estado, 0);

  const auto listado = Ejecutar({"info", dir / "b.pcx"});
  ASSERT_EQ(listado.estado, 0);
  // X máximo and Y máximo are the last column and row, so 3 × 2 pixels give 2 and 1.
  EXPECT_EQ(listado.salida,
            "Tipo : 10\nVersión : 5\nCodificación : 1\nBits por pixel : 8\nX mínimo : 0\n"
            "Y mínimo : 0\nX máximo : 2\nY máximo : 1\nResoluc. horiz.: 300\n"
            "Resoluc. vertic.: 300\nReservado : 0\nPlanos : 1\nBytes por linea por plano : 3\n"
            "Información de la paleta: 1\nNum. pixels horz. : 0\nNum. pixels vert. : 0\n");

  ASSERT_EQ(Ejecutar({"render", dir / "b.pcx", dir / "b.ppm"}).estado, 0);
  const std::string cabecera = "P6\n3 2\n255\n";
  Bytes ppm(cabecera.begin(), cabecera.end());
  for (std::uint8_t i : pixeles) ppm.insert(ppm.end(), {p[i].r, p[i].g, p[i].b});
  EXPECT_EQ(prueba::LeerTodo(dir / "b.ppm"), ppm);

  ASSERT_EQ(Ejecutar({"convert", dir / "b.pcx", dir / "c.qim"}).estado, 0);
  // Equal files mean that header, palette and pixels all survive the round trip.
  EXPECT_EQ(prueba::LeerTodo(dir / "c.qim"), prueba::LeerTodo(qim));
}

TEST(CliPCX, ARejectedFileFailsWithItsOneMessage) {
  prueba::CarpetaTemporal dir;
  Bytes malo(200);
  malo[0] = 10;  // Manufacturer, but Encoding 0
  const std::string pcx = dir.Escribir("m.pcx", malo);
  const auto info = Ejecutar({"info", pcx});
  EXPECT_EQ(info.estado, 1);
  EXPECT_EQ(info.errores, "imagiro-cli: " + pcx + ": This is not a valid PCX image file.\n");
  EXPECT_EQ(Ejecutar({"convert", pcx, dir / "m.qim"}).estado, 1);
  // The source is refused before any target is left in the folder.
  EXPECT_FALSE(prueba::Existe(dir / "m.qim"));
}

}  // namespace
}  // namespace imagiro
