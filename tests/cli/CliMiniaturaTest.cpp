// miniatura: a PNG that fits in a square, aspect kept, never enlarged.
#include <gtest/gtest.h>

#include <QImage>

#include "cli/Orden.hpp"
#include "comun/Ayuda.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
using prueba::Ejecutar;

// A QIM whose pixel (x, y) has index x + 16 y, with red 10 × x and blue
// 10 × y.
std::string Rejilla(const prueba::CarpetaTemporal& dir, std::int32_t ancho, std::int32_t alto) {
  // Index and colour both tell the position of a pixel, so that a mean over a block can be worked
  // out by hand. The largest component is 10 × 15 = 150, which fits in a byte.
  Paleta p{};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      p[static_cast<std::size_t>(x + 16 * y)] = {static_cast<std::uint8_t>(10 * x), 0,
                                                 static_cast<std::uint8_t>(10 * y)};
    }
  }
  Bytes indices;
  for (std::int32_t y = 0; y < alto; ++y) {
    // Indices are distinct while both sides are at most 16. In larger pictures they wrap modulo
    // 256, which does no harm where only the size is checked.
    for (std::int32_t x = 0; x < ancho; ++x) indices.push_back(static_cast<std::uint8_t>(x + 16 * y));
  }
  return dir.Escribir("r.qim", prueba::ArchivoQIM(ancho, alto, indices, p));
}

TEST(CliMiniatura, FitsTheSquareWithItsAspectAndEachPixelTheMeanOfItsBlock) {
  prueba::CarpetaTemporal dir;
  const std::string qim = Rejilla(dir, 8, 4);
  // A name without .png: the thumbnailer chooses it.
  ASSERT_EQ(Ejecutar({"miniatura", "-s", "4", qim, dir / "m.tmp"}).estado, 0);
  // The format is named because the extension .tmp says nothing about it.
  QImage m(QString::fromStdString(dir / "m.tmp"), "PNG");
  ASSERT_EQ(m.size(), QSize(4, 2));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Columns 2x and 2x + 1, rows 2y and 2y + 1: red 20x + 5, blue 20y + 5.
      EXPECT_EQ(m.pixel(x, y), qRgb(20 * x + 5, 0, 20 * y + 5)) << x << "," << y;
    }
  }
}

TEST(CliMiniatura, SizesOfTallWideAndSmallPictures) {
  struct Caso {
    std::int32_t ancho, alto;
    std::vector<std::string> tamano;
    QSize esperado;
  };
  // The longer side shrinks to the limit and the other follows: 2 × 6 within 3 is halved to 1 × 3.
  // For 9 × 1 the height would be a third of a pixel and is kept at 1. An empty `tamano` leaves
  // the default of 256.
  const Caso casos[] = {
      {2, 6, {"-s", "3"}, {1, 3}},
      {5, 3, {"--tamano", "4"}, {4, 2}},  // 2.4 rounds to 2
      {9, 1, {"-s", "3"}, {3, 1}},
      {3, 2, {}, {3, 2}},  // fits in 256: kept, not enlarged
      {300, 150, {}, {256, 128}},
  };
  for (const Caso& c : casos) {
    prueba::CarpetaTemporal dir;
    std::vector<std::string> args = {"miniatura"};
    args.insert(args.end(), c.tamano.begin(), c.tamano.end());
    args.insert(args.end(), {Rejilla(dir, c.ancho, c.alto), dir / "m.png"});
    ASSERT_EQ(Ejecutar(args).estado, 0) << c.ancho << "x" << c.alto;
    EXPECT_EQ(QImage(QString::fromStdString(dir / "m.png")).size(), c.esperado) << c.ancho << "x" << c.alto;
  }
  prueba::CarpetaTemporal dir;
  // The comma runs the command first and then yields the path, so the image is loaded after it has
  // been written.
  const QImage igual(QString::fromStdString((Ejecutar({"miniatura", Rejilla(dir, 3, 2), dir / "i.png"}), dir / "i.png")));
  // The picture keeps its size, so pixel (2, 1) has its exact colour: red 10 × 2, blue 10 × 1.
  EXPECT_EQ(igual.pixel(2, 1), qRgb(20, 0, 10));
}

TEST(CliMiniatura, ErrorsOfItsArguments) {
  prueba::CarpetaTemporal dir;
  const std::string qim = Rejilla(dir, 2, 2);
  // A size of zero, a size that is no number, a missing target and an unknown source format are
  // all wrong usage, with status 2.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"miniatura", "-s", "0", qim, dir / "m.png"},
           {"miniatura", "-s", "grande", qim, dir / "m.png"},
           {"miniatura", qim},
           {"miniatura", dir / "a.webp", dir / "m.png"}}) {
    const auto r = Ejecutar(args);
    EXPECT_EQ(r.estado, 2) << args.size();
    EXPECT_TRUE(r.errores.starts_with("imagiro-cli: ")) << r.errores;
  }
  // These arguments are well formed and the source does not exist, so the status is 1.
  const auto falta = Ejecutar({"miniatura", dir / "no.qim", dir / "m.png"});
  EXPECT_EQ(falta.estado, 1);
  EXPECT_FALSE(prueba::Existe(dir / "m.png"));
}

}  // namespace
}  // namespace imagiro
