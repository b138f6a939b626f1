// The public API as a caller sees it: only imagiro/imagiro.hpp, through the
// shared library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comun/Ayuda.hpp"
#include "comun/Muestras.hpp"
#include "imagiro/imagiro.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
using prueba::CarpetaTemporal;
using prueba::IndiceDeMuestra;

// The colour of entry i of the samples' palette.
ColorRGB ColorDeMuestra(int i) {
  return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
          static_cast<std::uint8_t>(i * 7)};
}

// The formats the library reads today, each drawing the sample pattern.
const std::vector<Formato> kLeibles = {Formato::QIM, Formato::BMP, Formato::TGA, Formato::PCX,
                                       Formato::GIF};

class Api : public ::testing::Test {
 protected:
  std::string Muestra(Formato f, std::int32_t ancho, std::int32_t alto) {
    return dir_.Escribir(std::string("muestra.") + prueba::ExtensionDe(f),
                         prueba::Muestra(f, ancho, alto));
  }
  CarpetaTemporal dir_;
};

TEST_F(Api, EveryFormatReadsItsIndicesPaletteAndRgb) {
  for (const Formato f : kLeibles) {
    SCOPED_TRACE(std::string(NombreDeFormato(f)));
    const Imagen im = Leer(Muestra(f, 5, 3));
    EXPECT_EQ(im.formato(), f);
    ASSERT_EQ(im.ancho(), 5);
    ASSERT_EQ(im.alto(), 3);
    ASSERT_TRUE(im.indexada());
    EXPECT_EQ(im.color(), nullptr);
    ASSERT_GE(im.paso(), 5u);
    std::vector<std::uint8_t> rgb(5 * 3 * 3);
    im.rgb(rgb.data());
    for (std::int32_t y = 0; y < 3; ++y) {
      for (std::int32_t x = 0; x < 5; ++x) {
        const std::uint8_t i = IndiceDeMuestra(x, y);
        ASSERT_EQ(im.indices()[static_cast<std::size_t>(y) * im.paso() + x], i) << x << "," << y;
        EXPECT_EQ(im.paleta()[i], ColorDeMuestra(i));
        const std::size_t k = (static_cast<std::size_t>(y) * 5 + x) * 3;
        EXPECT_EQ((ColorRGB{rgb[k], rgb[k + 1], rgb[k + 2]}), ColorDeMuestra(i));
      }
    }
    EXPECT_FALSE(im.cabecera().empty());
  }
}

// A 2 × 2 BMP of 24 bits: true colour, rows bottom first.
Bytes BMP24() {
  Bytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  prueba::PonerLE32(b, 2, 54 + 16);  // file size
  prueba::PonerLE32(b, 10, 54);      // pixels at
  prueba::PonerLE32(b, 14, 40);      // information header
  prueba::PonerLE32(b, 18, 2);       // width
  prueba::PonerLE32(b, 22, 2);       // height
  prueba::PonerLE16(b, 26, 1);       // planes
  prueba::PonerLE16(b, 28, 24);      // bits
  // Bottom row: blue, green, red per pixel, 2 bytes of padding; then the top.
  b.insert(b.end(), {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0, 0});
  b.insert(b.end(), {0x03, 0x02, 0x01, 0x06, 0x05, 0x04, 0, 0});
  return b;
}

TEST_F(Api, TrueColourComesAsPixelsAndAsRgb) {
  const Imagen im = Leer(dir_.Escribir("color.bmp", BMP24()));
  ASSERT_FALSE(im.indexada());
  EXPECT_EQ(im.indices(), nullptr);
  ASSERT_NE(im.color(), nullptr);
  EXPECT_EQ(im.color()[0], 0xff010203u);
  EXPECT_EQ(im.color()[3], 0xff405060u);
  std::vector<std::uint8_t> rgb(12);
  im.rgb(rgb.data());
  EXPECT_EQ(rgb, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60}));
}

TEST_F(Api, HeaderListingAsNamesAndValues) {
  const std::vector<Campo> cabecera = LeerCabecera(Muestra(Formato::QIM, 320, 2));
  ASSERT_EQ(cabecera.size(), 6u);
  const std::vector<std::pair<std::string, std::string>> esperado = {
      {"Tipo (1)", "Q"}, {"Tipo (2)", "I"}, {"Offset", "1280"},
      {"ancho", "320"},  {"alto", "2"},     {"Bits por pixel", "8"}};
  for (std::size_t i = 0; i < esperado.size(); ++i) {
    EXPECT_EQ(cabecera[i].nombre, esperado[i].first);
    EXPECT_EQ(cabecera[i].valor, esperado[i].second);
  }
  EXPECT_EQ(Leer(Muestra(Formato::QIM, 320, 2)).cabecera().size(), 6u);
}

TEST_F(Api, FailuresThrowTheLibrarysErrors) {
  try {
    Leer(dir_ / "nada.qim");
    FAIL() << "a missing file was read";
  } catch (const ErrorES& e) {
    EXPECT_EQ(e.Codigo(), 2);
    EXPECT_STREQ(e.what(), "File not found");
  }
  Bytes otro = prueba::Muestra(Formato::QIM, 2, 2);
  otro[0] = 'X';
  try {
    Leer(dir_.Escribir("otro.qim", otro));
    FAIL() << "a file without QI was read";
  } catch (const ErrorImagen& e) {
    EXPECT_STREQ(e.what(), "No es un QIM.");
  }
  EXPECT_THROW(Leer(dir_.Escribir("foto.png", {1, 2, 3})), ErrorImagen);
  // Both are imagiro::Error.
  EXPECT_THROW(LeerCabecera(dir_ / "nada.bmp"), Error);
}

TEST_F(Api, WrittenQimHoldsTheRowsWhateverTheirStride) {
  // Three rows of 2 given bottom first: a negative stride.
  const std::uint8_t filas[] = {5, 6, 0, 0, 3, 4, 0, 0, 1, 2, 0, 0};
  Paleta paleta{};
  paleta[1] = {10, 20, 30};
  const std::string ruta = dir_ / "filas.qim";
  EscribirQIM(ruta, {.ancho = 2, .alto = 3, .datos = filas + 8, .paso = -4}, paleta);
  const Bytes b = prueba::LeerTodo(ruta);
  ASSERT_EQ(b.size(), 1280u + 6);
  EXPECT_EQ(b[0], 'Q');
  EXPECT_EQ(b[1], 'I');
  EXPECT_EQ(b[512 + 3], 10);
  EXPECT_EQ(b[512 + 5], 30);
  EXPECT_EQ(Bytes(b.end() - 6, b.end()), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST_F(Api, RowsThatCannotBeWrittenLeaveNoFile) {
  const std::uint8_t filas[8] = {};
  struct Caso {
    const char* nombre;
    Pixeles p;
  };
  const Caso casos[] = {
      {"overlapping rows", {.ancho = 4, .alto = 2, .datos = filas, .paso = 3}},
      {"no memory", {.ancho = 4, .alto = 2, .datos = nullptr, .paso = 4}},
      {"negative width", {.ancho = -1, .alto = 2, .datos = filas, .paso = 4}},
      {"past the limit", {.ancho = 65536, .alto = 1, .datos = filas, .paso = 65536}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_THROW(EscribirQIM(dir_ / "no.qim", c.p, Paleta{}), ErrorImagen);
    EXPECT_FALSE(prueba::Existe(dir_ / "no.qim"));
  }
}

TEST_F(Api, ConvertsEverySourceToQim) {
  for (const Formato f : kLeibles) {
    SCOPED_TRACE(std::string(NombreDeFormato(f)));
    Convertir(Muestra(f, 7, 4), dir_ / "salida.qim");
    const Imagen qim = Leer(dir_ / "salida.qim");
    ASSERT_EQ(qim.ancho(), 7);
    ASSERT_EQ(qim.alto(), 4);
    EXPECT_EQ(qim.indices()[3 * qim.paso() + 6], IndiceDeMuestra(6, 3));
    EXPECT_EQ(qim.paleta()[200], ColorDeMuestra(200));
  }
}

TEST_F(Api, TrueColourConvertsToItsExactColours) {
  Convertir(dir_.Escribir("color.bmp", BMP24()), dir_ / "color.qim");
  const Imagen qim = Leer(dir_ / "color.qim");
  std::vector<std::uint8_t> rgb(12);
  qim.rgb(rgb.data());
  EXPECT_EQ(rgb, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60}));
}

TEST_F(Api, FormatsByName) {
  EXPECT_EQ(FormatoDeRuta("/a.b/FOTO.Qim"), Formato::QIM);
  EXPECT_EQ(FormatoDeRuta("foto.tga"), Formato::TGA);
  EXPECT_EQ(FormatoDeRuta("foto.jpg"), std::nullopt);
  EXPECT_EQ(FormatoDeRuta("qim"), std::nullopt);
  EXPECT_EQ(NombreDeFormato(Formato::GIF), "GIF");
}

}  // namespace
}  // namespace imagiro
