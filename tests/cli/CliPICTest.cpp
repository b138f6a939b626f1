/*
 * Checks that convert turns a small QIM into a PIC with either grey formula, that render draws the
 * result and that a PIC converts back to QIM. Later steps read the files that earlier ones left in
 * the same temporary folder, so their order matters. The exit status is asserted before an output
 * file is read.
 */
#include <gtest/gtest.h>

#include "cli/Orden.hpp"
#include "comun/Ayuda.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
using prueba::Ejecutar;

TEST(CliPIC, ConvertsQIMToPICWithEitherFormulaAndBack) {
  prueba::CarpetaTemporal dir;
  Paleta p{};
  p[0] = {0, 255, 0};
  p[1] = {255, 0, 0};
  const std::string qim = dir.Escribir("a.qim", prueba::ArchivoQIM(2, 1, {1, 0}, p));
  Bytes cabecera(512);
  cabecera[9] = 'P';
  cabecera[10] = 'I';
  cabecera[11] = 'C';
  const std::string plantilla = dir.Escribir("t.era", cabecera);

  ASSERT_EQ(Ejecutar({"convert", qim, dir / "am.pic", "--formula", "americana", "--plantilla", plantilla}).estado, 0);
  ASSERT_EQ(Ejecutar({"convert", qim, dir / "eu.pic", "--plantilla", plantilla}).estado, 0);
  const Bytes am = prueba::LeerTodo(dir / "am.pic");
  const Bytes eu = prueba::LeerTodo(dir / "eu.pic");
  ASSERT_EQ(am.size(), 262656u);
  // Index 1 is red and index 0 green, so the first two bytes are their greys: 0.299 × 255 ≈ 76 and
  // 0.587 × 255 ≈ 150. Without --formula the same pixels give 57 and 180.
  EXPECT_EQ((Bytes{am[512 + 75], am[512 + 76], am[512 + 77]}), (Bytes{76, 150, 126}));
  EXPECT_EQ((Bytes{eu[512 + 75], eu[512 + 76]}), (Bytes{57, 180}));

  ASSERT_EQ(Ejecutar({"render", dir / "am.pic", dir / "am.ppm"}).estado, 0);
  const Bytes ppm = prueba::LeerTodo(dir / "am.ppm");
  const std::string cabecera_ppm = "P6\n512 512\n255\n";
  ASSERT_GT(ppm.size(), cabecera_ppm.size() + 6);
  EXPECT_EQ((Bytes(ppm.begin() + cabecera_ppm.size(), ppm.begin() + cabecera_ppm.size() + 6)),
            (Bytes{76, 76, 76, 150, 150, 150}));

  // The way back gives 512 × 512, not the 2 × 1 picture the PIC was made from.
  ASSERT_EQ(Ejecutar({"convert", dir / "am.pic", dir / "b.qim"}).estado, 0);
  const auto listado = Ejecutar({"info", dir / "b.qim"});
  ASSERT_EQ(listado.estado, 0);
  EXPECT_EQ(listado.salida,
            "Tipo (1) : Q\nTipo (2) : I\nOffset : 1280\nancho : 512\nalto : 512\nBits por pixel : 8\n");
  EXPECT_EQ(Ejecutar({"convert", qim, dir / "x.pic", "--plantilla", dir / "falta.era"}).estado, 1);
  EXPECT_FALSE(prueba::Existe(dir / "x.pic"));
}

}  // namespace
}  // namespace imagiro
