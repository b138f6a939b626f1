// The public API as a caller sees it: only imagiro/imagiro.hpp, through the
// shared library.
#include <gtest/gtest.h>

#include <limits>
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
  // The product wraps at 256: entry 200 is (200, 55, 120), since 1400 leaves 120.
  return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
          static_cast<std::uint8_t>(i * 7)};
}

ColorRGB Gris(int i) {
  const auto g = static_cast<std::uint8_t>(i);
  return {g, g, g};
}

// Every format, each drawing the sample pattern: PIC always 512 × 512 in
// grey, the others at the size asked with the samples' palette.
const std::vector<Formato> kFormatos = {Formato::QIM, Formato::PIC, Formato::BMP,
                                        Formato::TGA, Formato::PCX, Formato::GIF};

// GoogleTest builds a new fixture for each test, so each has a dir_ of its own and can reuse file
// names such as salida.qim.
class Api : public ::testing::Test {
 protected:
  // The name depends on the format alone, so a second sample of the same format in one test goes
  // to the same path, whatever its size.
  std::string Muestra(Formato f, std::int32_t ancho, std::int32_t alto) {
    return dir_.Escribir(std::string("muestra.") + prueba::ExtensionDe(f),
                         prueba::Muestra(f, ancho, alto));
  }
  CarpetaTemporal dir_;
};

// Each pixel is checked three ways: its index, the palette entry that index selects, and the RGB
// bytes made from both. The three must agree for every format, or a fault in one of them could
// hide behind the others.
TEST_F(Api, EveryFormatReadsItsIndicesPaletteAndRgb) {
  for (const Formato f : kFormatos) {
    SCOPED_TRACE(std::string(NombreDeFormato(f)));
    const bool pic = f == Formato::PIC;
    const std::int32_t ancho = pic ? 512 : 5;
    const std::int32_t alto = pic ? 512 : 3;
    const Imagen im = Leer(Muestra(f, 5, 3));
    EXPECT_EQ(im.formato(), f);
    ASSERT_EQ(im.ancho(), ancho);
    ASSERT_EQ(im.alto(), alto);
    ASSERT_TRUE(im.indexada());
    EXPECT_EQ(im.color(), nullptr);
    // A row may take more bytes than its width, so indices are reached through paso() and not
    // through ancho().
    ASSERT_GE(im.paso(), static_cast<std::size_t>(ancho));
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(ancho) * alto * 3);
    im.rgb(rgb.data());
    for (std::int32_t y = 0; y < alto; ++y) {
      for (std::int32_t x = 0; x < ancho; ++x) {
        const std::uint8_t i = IndiceDeMuestra(x, y);
        ASSERT_EQ(im.indices()[static_cast<std::size_t>(y) * im.paso() + x], i) << x << "," << y;
        const ColorRGB color = pic ? Gris(i) : ColorDeMuestra(i);
        ASSERT_EQ(im.paleta()[i], color);
        // The RGB buffer has no gaps between rows, unlike the indices: in a picture 5 wide, pixel
        // (1, 2) starts at (2 × 5 + 1) × 3 = 33.
        const std::size_t k = (static_cast<std::size_t>(y) * ancho + x) * 3;
        ASSERT_EQ((ColorRGB{rgb[k], rgb[k + 1], rgb[k + 2]}), color);
      }
    }
    // PIC has no header listing.
    EXPECT_EQ(im.cabecera().empty(), pic);
  }
}

// A 2 × 2 BMP of 24 bits: true colour, rows bottom first.
Bytes BMP24() {
  // The pixels start after 54 bytes: 14 of file header and 40 of information header. Fields not
  // set below stay 0, which for the compression field means plain pixels.
  Bytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  // A row of 2 pixels takes 6 bytes and is padded to a multiple of 4, so each takes 8 and the two
  // take 16.
  prueba::PonerLE32(b, 2, 54 + 16);  // file size
  prueba::PonerLE32(b, 10, 54);      // pixels at
  prueba::PonerLE32(b, 14, 40);      // information header
  prueba::PonerLE32(b, 18, 2);       // width
  prueba::PonerLE32(b, 22, 2);       // height
  prueba::PonerLE16(b, 26, 1);       // planes
  prueba::PonerLE16(b, 28, 24);      // bits
  // Bottom row: blue, green, red per pixel, 2 bytes of padding; then the top.
  b.insert(b.end(), {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0, 0});
  // The top row is stored last, and its first pixel, 03 02 01 in the file, is red 1, green 2, blue
  // 3.
  b.insert(b.end(), {0x03, 0x02, 0x01, 0x06, 0x05, 0x04, 0, 0});
  return b;
}

TEST_F(Api, TrueColourComesAsPixelsAndAsRgb) {
  const Imagen im = Leer(dir_.Escribir("color.bmp", BMP24()));
  ASSERT_FALSE(im.indexada());
  EXPECT_EQ(im.indices(), nullptr);
  ASSERT_NE(im.color(), nullptr);
  // Pixels come as 0xffRRGGBB with the top row first. Item 0 is the top left pixel, from the
  // second row of the file, and item 3 the bottom right one, from the first.
  EXPECT_EQ(im.color()[0], 0xff010203u);
  EXPECT_EQ(im.color()[3], 0xff405060u);
  std::vector<std::uint8_t> rgb(12);
  im.rgb(rgb.data());
  EXPECT_EQ(rgb, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60}));
}

TEST_F(Api, HeaderListingAsNamesAndValues) {
  const std::vector<Campo> cabecera = LeerCabecera(Muestra(Formato::QIM, 320, 2));
  // An ASSERT, not an EXPECT: it ends the test on a wrong count, before the loop below can index
  // past the end.
  ASSERT_EQ(cabecera.size(), 6u);
  const std::vector<std::pair<std::string, std::string>> esperado = {
      {"Tipo (1)", "Q"}, {"Tipo (2)", "I"}, {"Offset", "1280"},
      {"ancho", "320"},  {"alto", "2"},     {"Bits por pixel", "8"}};
  for (std::size_t i = 0; i < esperado.size(); ++i) {
    EXPECT_EQ(cabecera[i].nombre, esperado[i].first);
    EXPECT_EQ(cabecera[i].valor, esperado[i].second);
  }
  // The listing kept by a picture read whole must have as many fields as the one read alone.
  EXPECT_EQ(Leer(Muestra(Formato::QIM, 320, 2)).cabecera().size(), 6u);
}

TEST_F(Api, FailuresThrowTheLibrarysErrors) {
  // The catch clauses let both the type and the contents be checked, which EXPECT_THROW alone
  // would not do. FAIL covers the case where nothing is thrown.
  try {
    Leer(dir_ / "nada.qim");
    FAIL() << "a missing file was read";
  } catch (const ErrorES& e) {
    EXPECT_EQ(e.Codigo(), 2);
    EXPECT_STREQ(e.what(), "File not found");
  }
  Bytes otro = prueba::Muestra(Formato::QIM, 2, 2);
  // Only the first letter is spoilt. The size and the rest still fit a 2 × 2 QIM, so the error has
  // to come from the signature.
  otro[0] = 'X';
  try {
    Leer(dir_.Escribir("otro.qim", otro));
    FAIL() << "a file without QI was read";
  } catch (const ErrorImagen& e) {
    EXPECT_STREQ(e.what(), "No es un QIM.");
  }
  // Three bytes cannot be a PNG, whose signature alone takes eight.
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
  // Row y starts at datos + y × paso, that is at filas + 8, + 4 and + 0, which gives 1 2, 3 4 and
  // 5 6. The two zeros after each pair are the gap between rows and must not reach the file.
  EscribirQIM(ruta, {.ancho = 2, .alto = 3, .datos = filas + 8, .paso = -4}, paleta);
  const Bytes b = prueba::LeerTodo(ruta);
  // The pixels follow 1280 bytes of header and palette, packed: 3 rows of 2 add just 6.
  ASSERT_EQ(b.size(), 1280u + 6);
  EXPECT_EQ(b[0], 'Q');
  EXPECT_EQ(b[1], 'I');
  // The palette starts at 512 with 3 bytes per colour, so entry 1 takes 515 to 517, red first and
  // blue last.
  EXPECT_EQ(b[512 + 3], 10);
  EXPECT_EQ(b[512 + 5], 30);
  EXPECT_EQ(Bytes(b.end() - 6, b.end()), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST_F(Api, RowsThatCannotBeWrittenLeaveNoFile) {
  const std::uint8_t filas[8] = {};
  constexpr std::ptrdiff_t kMayor = std::numeric_limits<std::ptrdiff_t>::max();
  struct Caso {
    const char* nombre;
    Pixeles p;
  };
  // The buffer holds 8 bytes, so these shapes must be refused by their numbers, before a pixel is
  // read. Rows of 4 overlap when the step is 3 or -3. The last step has no positive counterpart in
  // ptrdiff_t, so negating it to get its size would overflow; it is refused even with a single
  // row, where no step is taken.
  const Caso casos[] = {
      {"overlapping rows", {.ancho = 4, .alto = 2, .datos = filas, .paso = 3}},
      {"overlapping rows backwards", {.ancho = 4, .alto = 2, .datos = filas + 4, .paso = -3}},
      {"no memory", {.ancho = 4, .alto = 2, .datos = nullptr, .paso = 4}},
      {"negative width", {.ancho = -1, .alto = 2, .datos = filas, .paso = 4}},
      {"past the limit", {.ancho = 65536, .alto = 1, .datos = filas, .paso = 65536}},
      {"rows past the address space", {.ancho = 4, .alto = 2, .datos = filas, .paso = kMayor}},
      {"most negative step", {.ancho = 4, .alto = 1, .datos = filas, .paso = -kMayor - 1}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_THROW(CodificarQIM(c.p, Paleta{}), ErrorImagen);
    EXPECT_THROW(EscribirQIM(dir_ / "no.qim", c.p, Paleta{}), ErrorImagen);
    EXPECT_THROW(EscribirPCX(dir_ / "no.pcx", c.p, Paleta{}), ErrorImagen);
    EXPECT_THROW(EscribirPIC(dir_ / "no.pic", c.p), ErrorImagen);
    // Throwing is not enough: a refused picture must not leave an empty or partial file behind
    // either.
    EXPECT_FALSE(prueba::Existe(dir_ / "no.qim"));
    EXPECT_FALSE(prueba::Existe(dir_ / "no.pcx"));
    EXPECT_FALSE(prueba::Existe(dir_ / "no.pic"));
  }
}

TEST_F(Api, ConvertsEverySourceToQimAndPcx) {
  for (const Formato f : kFormatos) {
    for (const char* destino : {"salida.qim", "salida.pcx"}) {
      SCOPED_TRACE(std::string(NombreDeFormato(f)) + " to " + destino);
      const bool pic = f == Formato::PIC;
      Convertir(Muestra(f, 7, 4), dir_ / destino);
      const Imagen im = Leer(dir_ / destino);
      ASSERT_EQ(im.ancho(), pic ? 512 : 7);
      ASSERT_EQ(im.alto(), pic ? 512 : 4);
      // The last pixel of the 7 × 4 sample, which comes out wrong if rows are shifted or cut
      // short. In the larger PIC the same position holds the same pattern.
      EXPECT_EQ(im.indices()[3 * im.paso() + 6], IndiceDeMuestra(6, 3));
      EXPECT_EQ(im.paleta()[200], pic ? Gris(200) : ColorDeMuestra(200));
    }
  }
}

// A 3 × 1 QIM whose colour 1 is (100, 200, 50).
Bytes QIMDeUnColor() {
  // The other entries stay black, so the pixels 1, 0, 1 give colour, black, colour.
  Paleta paleta{};
  paleta[1] = {100, 200, 50};
  return prueba::ArchivoQIM(3, 1, {1, 0, 1}, paleta);
}

// The 512 bytes of a PIC header template, "PIC" at 9 to 11, the rest marks.
Bytes Plantilla() {
  Bytes b(512);
  // The pattern repeats every 251 bytes, not every 256, so a block copied from the wrong half
  // shows: byte 0 holds 0 and byte 256 holds 5.
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i % 251);
  b[9] = 'P';
  b[10] = 'I';
  b[11] = 'C';
  return b;
}

TEST_F(Api, ConvertsToPicByEitherFormulaWithTheTemplateGiven) {
  const std::string qim = dir_.Escribir("color.qim", QIMDeUnColor());
  const std::string plantilla = dir_.Escribir("cabecera.era", Plantilla());
  // 0.299 × 100 + 0.587 × 200 + 0.114 × 50 = 153; 0.222 × 100 + 0.707 × 200
  // + 0.071 × 50 = 167.15.
  const std::pair<Formula, std::uint8_t> casos[] = {{Formula::Americana, 153}, {Formula::Europea, 167}};
  for (const auto& [formula, gris] : casos) {
    SCOPED_TRACE(gris);
    Convertir(qim, dir_ / "gris.pic", {.formula = formula, .plantilla = plantilla});
    const Bytes b = prueba::LeerTodo(dir_ / "gris.pic");
    // A PIC is the 512 bytes of the template and then 512 × 512 grey levels, however small the
    // source is: 262656 bytes here.
    ASSERT_EQ(b.size(), 512u + 512 * 512);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 512), Plantilla());
    const Imagen pic = Leer(dir_ / "gris.pic");
    // The European sum, 167.15, has to come out as 167. Pixel 1 is black and gives 0 by either
    // formula.
    EXPECT_EQ(pic.indices()[0], gris);
    EXPECT_EQ(pic.indices()[1], 0);
    EXPECT_EQ(pic.indices()[2], gris);
    EXPECT_EQ(pic.indices()[3], 126);             // filled past the width
    EXPECT_EQ(pic.indices()[pic.paso()], 126);    // and past the height
  }
  // The source is read again: its first pixel is still index 1, not a grey level.
  EXPECT_EQ(Leer(qim).indices()[0], 1);
}

TEST_F(Api, WrittenPcxAndPicReadBack) {
  std::uint8_t filas[4 * 3];
  // Twelve different values, 3 to 223, all within a byte. The second is 23, so the palette entry
  // set below is one that a pixel uses.
  for (std::uint8_t i = 0; i < sizeof filas; ++i) filas[i] = static_cast<std::uint8_t>(i * 20 + 3);
  Paleta paleta{};
  paleta[23] = {1, 2, 3};
  const Pixeles p{.ancho = 4, .alto = 3, .datos = filas, .paso = 4};
  EscribirPCX(dir_ / "f.pcx", p, paleta);
  EscribirPIC(dir_ / "f.pic", p, dir_.Escribir("cabecera.era", Plantilla()));
  const Imagen pcx = Leer(dir_ / "f.pcx");
  const Imagen pic = Leer(dir_ / "f.pic");
  ASSERT_EQ(pcx.ancho(), 4);
  ASSERT_EQ(pcx.alto(), 3);
  EXPECT_EQ(pcx.paleta()[23], (ColorRGB{1, 2, 3}));
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 4; ++x) {
      // The written rows are 4 apart in filas, while each picture read back has a step of its own:
      // 512 or more for the PIC.
      EXPECT_EQ(pcx.indices()[y * pcx.paso() + x], filas[y * 4 + x]);
      // Grey levels are written as they are.
      EXPECT_EQ(pic.indices()[y * pic.paso() + x], filas[y * 4 + x]);
    }
  }
}

TEST_F(Api, PicWithoutTemplateTakesTheOneThatComesWithTheLibrary) {
  const std::uint8_t gris = 7;
  EscribirPIC(dir_ / "f.pic", {.ancho = 1, .alto = 1, .datos = &gris, .paso = 1});
  const Bytes instalada = prueba::LeerTodo(std::string(IMAGIRO_FUENTES) + "/data/piccabec.era");
  const Bytes b = prueba::LeerTodo(dir_ / "f.pic");
  // Checked first because the next line takes an iterator 512 bytes into this buffer.
  ASSERT_GE(instalada.size(), 512u);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 512), Bytes(instalada.begin(), instalada.begin() + 512));
  EXPECT_EQ(Leer(dir_ / "f.pic").indices()[0], 7);
}

TEST_F(Api, ConversionsThatCannotBeDoneLeaveNoFile) {
  const std::string qim = dir_.Escribir("color.qim", QIMDeUnColor());
  // BMP can be read but is not a target of conversion, so the extension of the destination alone
  // makes this fail.
  EXPECT_THROW(Convertir(qim, dir_ / "salida.bmp"), ErrorImagen);
  EXPECT_FALSE(prueba::Existe(dir_ / "salida.bmp"));
  EXPECT_THROW(Convertir(qim, dir_ / "salida.pic", {.plantilla = dir_ / "no-esta.era"}), ErrorES);
  // A template of 2 bytes cannot fill the 512 of the header. Like the missing one above, it counts
  // as an I/O error, not as an error of the picture.
  EXPECT_THROW(Convertir(qim, dir_ / "salida.pic", {.plantilla = dir_.Escribir("corta.era", {1, 2})}),
               ErrorES);
  EXPECT_FALSE(prueba::Existe(dir_ / "salida.pic"));
}

// Four colours fit in a palette, so the reduction must lose nothing. The test compares RGB and not
// indices, because the order of the palette entries is free.
TEST_F(Api, TrueColourConvertsToItsExactColours) {
  const std::string bmp = dir_.Escribir("color.bmp", BMP24());
  for (const char* destino : {"color.qim", "color.pcx"}) {
    SCOPED_TRACE(destino);
    Convertir(bmp, dir_ / destino);
    const Imagen im = Leer(dir_ / destino);
    ASSERT_TRUE(im.indexada());
    std::vector<std::uint8_t> rgb(12);
    im.rgb(rgb.data());
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60}));
  }
}

TEST_F(Api, ColourRowsAreReducedWhateverTheirStride) {
  // Two rows of 2 given bottom first, 12 bytes apart.
  const std::uint32_t filas[] = {0xff000003, 0xff000004, 0, 0xff000001, 0xff000002, 0};
  // The step counts bytes but datos counts pixels: -12 bytes are 3 pixels back. Row 0 is at filas
  // + 3, with blues 1 and 2, and row 1 at filas + 0, with blues 3 and 4; the zeros are gaps.
  const ImagenReducida r = ReducirColores({.ancho = 2, .alto = 2, .datos = filas + 3, .paso = -12});
  ASSERT_EQ(r.indices.size(), 4u);
  // Pixel i must have blue i + 1, looked up through its index, so any order of the palette passes.
  for (std::uint8_t i = 0; i < 4; ++i) EXPECT_EQ(r.paleta[r.indices[i]], (ColorRGB{0, 0, static_cast<std::uint8_t>(i + 1)}));
}

TEST_F(Api, ColourRowsThatCannotBeReducedAreRefused) {
  const std::uint32_t filas[8] = {};
  constexpr std::ptrdiff_t kMayor = std::numeric_limits<std::ptrdiff_t>::max();
  struct Caso {
    const char* nombre;
    PixelesColor p;
  };
  // A row of 4 pixels takes 16 bytes, so steps of 4 and -15 make rows overlap. The 65536 case has
  // the right step for its width, which leaves the width as the only reason to refuse it.
  const Caso casos[] = {
      {"step of a row's pixels, not its bytes", {.ancho = 4, .alto = 2, .datos = filas, .paso = 4}},
      {"overlapping rows backwards", {.ancho = 4, .alto = 2, .datos = filas + 4, .paso = -15}},
      {"no memory", {.ancho = 4, .alto = 2, .datos = nullptr, .paso = 16}},
      {"past the limit", {.ancho = 65536, .alto = 1, .datos = filas, .paso = 4 * 65536}},
      {"rows past the address space", {.ancho = 4, .alto = 2, .datos = filas, .paso = kMayor}},
      {"most negative step", {.ancho = 4, .alto = 1, .datos = filas, .paso = -kMayor - 1}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_THROW(ReducirColores(c.p), ErrorImagen);
  }
}

TEST_F(Api, BytesInMemoryWithoutMemoryAreRefused) {
  // The size is the one a 3 × 2 QIM has, 1280 + 6, so the null pointer is the only thing wrong.
  EXPECT_THROW(LeerMemoria(nullptr, 1286, Formato::QIM), ErrorImagen);
  const Bytes qim = prueba::Muestra(Formato::QIM, 3, 2);
  const Imagen im = LeerMemoria(qim.data(), qim.size(), Formato::QIM);
  EXPECT_EQ(im.ancho(), 3);
  // Row 1, column 2: the last pixel of the 3 × 2 sample.
  EXPECT_EQ(im.indices()[im.paso() + 2], IndiceDeMuestra(2, 1));
}

TEST_F(Api, FormatsByName) {
  // Only the dot in the file name counts, not the one in the folder, and case does not matter.
  EXPECT_EQ(FormatoDeRuta("/a.b/FOTO.Qim"), Formato::QIM);
  EXPECT_EQ(FormatoDeRuta("foto.tga"), Formato::TGA);
  EXPECT_EQ(FormatoDeRuta("foto.jpg"), Formato::JPEG);
  EXPECT_EQ(FormatoDeRuta("FOTO.JPEG"), Formato::JPEG);
  EXPECT_EQ(FormatoDeRuta("foto.png"), Formato::PNG);
  EXPECT_EQ(FormatoDeRuta("foto.webp"), std::nullopt);
  // A name with no dot has no extension, even when the whole name spells one.
  EXPECT_EQ(FormatoDeRuta("qim"), std::nullopt);
  EXPECT_EQ(NombreDeFormato(Formato::GIF), "GIF");
}

}  // namespace
}  // namespace imagiro
