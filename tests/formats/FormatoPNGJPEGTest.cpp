// The PNG and JPEG modules: their listings, and their conversions to QIM (a
// palette kept exactly, the grey ramp for grey pictures, true colour through
// the colour reducer).
#include <gtest/gtest.h>

#include <spng.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <filesystem>

#include "comun/Ayuda.hpp"
#include "comun/Muestras.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/FuenteCargada.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;

// A JPEG of 6 × 4 in colour, progressive, 4:2:0, with an EXIF block (big
// endian) whose orientation is 6.
Bytes JPEGGirado() {
  Bytes pixeles(6 * 4 * 3, 90);
  tjhandle h = tjInitCompress();
  // Given a null pointer and size 0, TurboJPEG allocates the output itself, so it must be released
  // with tjFree, after the copy into jpeg.
  unsigned char* datos = nullptr;
  unsigned long n = 0;
  EXPECT_EQ(tjCompress2(h, pixeles.data(), 6, 0, 4, TJPF_RGB, &datos, &n, TJSAMP_420, 90, TJFLAG_PROGRESSIVE), 0);
  tjDestroy(h);
  Bytes jpeg(datos, datos + n);
  tjFree(datos);
  // The length 34 counts its own two bytes but not the marker: 2 + 6 + 8 + 2 + 12 + 4. The offset
  // 8 of the first IFD is counted from the first 'M'.
  const Bytes exif{
      0xFF, 0xE1, 0, 34,                      // APP1, 34 bytes
      'E', 'x', 'i', 'f', 0, 0,               // EXIF signature
      'M', 'M', 0, 42, 0, 0, 0, 8,            // TIFF header, big endian, first IFD at 8
      0, 1,                                   // one entry
      0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0,  // orientation, SHORT, 1 value: 6
      0, 0, 0, 0,                             // no next IFD
  };
  // The block goes right after the two bytes of the SOI marker, which must stay first in a JPEG.
  jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
  return jpeg;
}

// An RGB PNG of 4 × 2 in three colours, written by libspng.
Bytes PNGTresColores() {
  const std::uint8_t colores[3][3] = {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}};
  Bytes pixeles;
  // The colours repeat across the row end: the first row is 0, 1, 2, 0 and the second 1, 2, 0, 1.
  for (int i = 0; i < 8; ++i) pixeles.insert(pixeles.end(), colores[i % 3], colores[i % 3] + 3);
  spng_ctx* c = spng_ctx_new(SPNG_CTX_ENCODER);
  // Must be set before encoding, or there would be no internal buffer to fetch afterwards.
  spng_set_option(c, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{4, 2, 8, SPNG_COLOR_TYPE_TRUECOLOR, 0, 0, 0};
  spng_set_ihdr(c, &ihdr);
  EXPECT_EQ(spng_encode_image(c, pixeles.data(), pixeles.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
  std::size_t n = 0;
  int error = 0;
  // Fetching the buffer passes its ownership to the caller, so it outlives spng_ctx_free and is
  // released with std::free once copied.
  auto* datos = static_cast<std::uint8_t*>(spng_get_png_buffer(c, &n, &error));
  spng_ctx_free(c);
  Bytes b(datos, datos + n);
  std::free(datos);
  return b;
}

class ModulosPNGJPEG : public ::testing::Test {
 protected:
  // Loaded sources and a lent picture are kept outside the fixture, so the modules are reset
  // before and after each test to keep one from feeding the next.
  ModulosPNGJPEG() { ReiniciarModulos(); }
  ~ModulosPNGJPEG() override { ReiniciarModulos(); }

  // Info lists the file that the module loaded last, so the load has to come first.
  std::vector<std::string> Listado(Formato f, const std::string& nombre, const Bytes& bytes) {
    EXPECT_TRUE(CargarFormato(f, dir.Escribir(nombre, bytes)));
    ModuloDe(f).Info();
    return e.info.Lineas();
  }
  // The QIM written from the file: its palette and its pixels.
  Bytes AQIM(Formato f, const std::string& nombre, const Bytes& bytes) {
    EXPECT_TRUE(CargarFormato(f, dir.Escribir(nombre, bytes)));
    // The output name is fixed, so a second call in the same test writes over the first result.
    EXPECT_TRUE(EjecutarComando([&] { ModuloDe(f).AQIM(dir / "SALIDA.QIM"); }));
    EXPECT_TRUE(e.cajas.Mostradas().empty());
    return prueba::LeerTodo(dir / "SALIDA.QIM");
  }

  EntornoSinPantalla e;
  prueba::CarpetaTemporal dir;
};

TEST_F(ModulosPNGJPEG, ListingsNameTheHeaderFields) {
  EXPECT_EQ(Listado(Formato::PNG, "A.PNG", prueba::Muestra(Formato::PNG, 5, 3)),
            (std::vector<std::string>{"Ancho : 5", "Alto : 3", "Bits por muestra : 8", "Tipo de color : 3 (paleta)",
                                      "Entrelazado : no", "Entradas de paleta : 256"}));
  EXPECT_EQ(Listado(Formato::JPEG, "A.JPG", prueba::Muestra(Formato::JPEG, 5, 3)),
            (std::vector<std::string>{"Ancho : 5", "Alto : 3", "Componentes : 1", "Espacio de color : grises",
                                      "Progresivo : no", "Submuestreo de croma : sin croma (grises)",
                                      "Orientación : 1 (normal)"}));
  // The listing gives the stored size, 6 × 4, while the viewer checked below applies orientation 6
  // and swaps the sides.
  EXPECT_EQ(Listado(Formato::JPEG, "B.JPEG", JPEGGirado()),
            (std::vector<std::string>{"Ancho : 6", "Alto : 4", "Componentes : 3", "Espacio de color : YCbCr",
                                      "Progresivo : sí", "Submuestreo de croma : 4:2:0",
                                      "Orientación : 6 (girada 90° a la derecha)"}));
  // Shown upright: 4 wide, 6 high.
  EXPECT_EQ(e.visor().AnchoImagen(), 4);
  EXPECT_EQ(e.visor().AltoImagen(), 6);
}

TEST_F(ModulosPNGJPEG, APalettePNGKeepsItsPaletteAndIndicesInTheQIM) {
  const Bytes qim = AQIM(Formato::PNG, "A.PNG", prueba::Muestra(Formato::PNG, 5, 3));
  // 1280 bytes before the pixels, then 5 * 3 = 15 indices of one byte, with no padding between
  // rows.
  ASSERT_EQ(qim.size(), 1280u + 15);
  EXPECT_EQ(qim[6], 5);   // width
  EXPECT_EQ(qim[10], 3);  // height
  for (int i = 0; i < 256; ++i) {
    // The palette starts at 512 with 3 bytes per entry. Entry 100 sits at 812 and holds 100, 155
    // and 188, the last being 700 modulo 256.
    const std::size_t p = 512 + 3 * static_cast<std::size_t>(i);
    ASSERT_EQ(qim[p], i) << i;
    ASSERT_EQ(qim[p + 1], 255 - i) << i;
    ASSERT_EQ(qim[p + 2], static_cast<std::uint8_t>(i * 7)) << i;
  }
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 5; ++x) EXPECT_EQ(qim[1280 + 5 * y + x], prueba::IndiceDeMuestra(x, y));
  }
}

TEST_F(ModulosPNGJPEG, AGreyJPEGGetsTheGreyRampInTheQIM) {
  const Bytes qim = AQIM(Formato::JPEG, "A.JPG", prueba::Muestra(Formato::JPEG, 5, 3));
  ASSERT_EQ(qim.size(), 1280u + 15);
  for (int i = 0; i < 256; ++i) {
    const std::size_t p = 512 + 3 * static_cast<std::size_t>(i);
    ASSERT_TRUE(qim[p] == i && qim[p + 1] == i && qim[p + 2] == i) << i;
  }
  for (std::int32_t y = 0; y < 3; ++y) {
    // JPEG is lossy, so the samples may be off by up to 2; the ramp above must match exactly.
    for (std::int32_t x = 0; x < 5; ++x) EXPECT_NEAR(qim[1280 + 5 * y + x], prueba::IndiceDeMuestra(x, y), 2);
  }
}

TEST_F(ModulosPNGJPEG, TrueColourGoesThroughTheColourReducerExactly) {
  const Bytes qim = AQIM(Formato::PNG, "A.PNG", PNGTresColores());
  ASSERT_EQ(qim.size(), 1280u + 8);
  const std::uint8_t colores[3][3] = {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}};
  for (int i = 0; i < 8; ++i) {
    // Follows each index to its palette entry and compares colours, since the order in which the
    // reducer places them is not part of the test. Three colours fit in 256 entries, so no colour
    // may shift.
    const std::size_t p = 512 + 3 * std::size_t{qim[1280 + static_cast<std::size_t>(i)]};
    EXPECT_TRUE(std::equal(colores[i % 3], colores[i % 3] + 3, &qim[p])) << i;
  }
}

TEST_F(ModulosPNGJPEG, ASourceReplacedSinceItsLoadIsNotConverted) {
  for (const Formato f : {Formato::PNG, Formato::JPEG}) {
    const std::string nombre = f == Formato::PNG ? "A.PNG" : "A.JPG";
    ASSERT_TRUE(CargarFormato(f, dir.Escribir(nombre, prueba::Muestra(f, 5, 3))));
    // Removed first, so the name then belongs to a newly created file, whose picture is 7 × 2
    // instead of 5 × 3.
    std::filesystem::remove(dir / nombre);
    dir.Escribir(nombre, prueba::Muestra(f, 7, 2));
    // Drops earlier boxes, so the count below covers this conversion alone, also in the second
    // round.
    e.cajas.Olvidar();
    EXPECT_FALSE(EjecutarComando([&] { ModuloDe(f).AQIM(dir / "SALIDA.QIM"); }));
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
    EXPECT_EQ(e.cajas.Mostradas()[0].texto, std::string("La imagen ") + (f == Formato::PNG ? "PNG" : "JPEG") +
                                                " ha cambiado desde que se cargó.");
    EXPECT_FALSE(prueba::Existe(dir / "SALIDA.QIM"));
  }
}

// A caller without a viewer lends the picture of its load to the conversion
// that follows; a new load takes the lend back, and a lend of another size
// is not used.
TEST_F(ModulosPNGJPEG, ALentPictureIsConvertedOnlyAfterItsOwnLoad) {
  // The result with no lend, used as the reference: equal to it means that the file's own picture
  // was converted.
  const Bytes leido = AQIM(Formato::PNG, "A.PNG", PNGTresColores());
  // Pure red is not among the PNG's three colours, so a converted lend cannot give the same bytes
  // as leido.
  auto rojo = [](std::int32_t ancho, std::int32_t alto) {
    ImagenColor im(ancho, alto);
    for (std::int32_t y = 0; y < alto; ++y) {
      for (std::int32_t x = 0; x < ancho; ++x) im.PonerPixel(x, y, ImagenColor::Rgb(255, 0, 0));
    }
    return im;
  };
  // Does not load anything, so a test decides the order of load and lend before calling it.
  auto convertir = [&] {
    EXPECT_TRUE(EjecutarComando([&] { ModuloDe(Formato::PNG).AQIM(dir / "SALIDA.QIM"); }));
    return prueba::LeerTodo(dir / "SALIDA.QIM");
  };

  // Load, then lend: this order makes the conversion use the lent picture. The second call has
  // neither a new load nor a new lend and goes back to the file.
  ASSERT_TRUE(CargarFormato(Formato::PNG, dir / "A.PNG"));
  PrestarColor(rojo(4, 2));
  EXPECT_NE(convertir(), leido);
  EXPECT_EQ(convertir(), leido) << "a lend serves one conversion";

  // The opposite order: the load that follows drops the lend.
  PrestarColor(rojo(4, 2));
  ASSERT_TRUE(CargarFormato(Formato::PNG, dir / "A.PNG"));
  EXPECT_EQ(convertir(), leido);

  ASSERT_TRUE(CargarFormato(Formato::PNG, dir / "A.PNG"));
  // 2 × 4 has the same 8 pixels as 4 × 2, so comparing pixel counts would not be enough to turn it
  // down.
  PrestarColor(rojo(2, 4));
  EXPECT_EQ(convertir(), leido);
}

}  // namespace
}  // namespace imagiro
