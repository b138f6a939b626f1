/*
 * Checks that a Targa can be listed from its header alone and that reading gives the picture, the
 * same twelve fields and the rows done. Small files are built byte by byte, so the expected values
 * can be followed by hand.
 */
#include "codecs/TGA.hpp"

#include <gtest/gtest.h>

#include "comun/Ayuda.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
namespace tga = codec::tga;

std::vector<std::string> Lineas(const codec::Listado& l) {
  std::vector<std::string> v;
  for (const codec::Campo& c : l) v.push_back(c.Linea());
  return v;
}

// A 100-byte run-length true-colour Targa promising 65535 x 4096 pixels: its
// listing reads the 18 header bytes and no pixel, where decoding it would
// need a gigabyte (or, this short, fail as a read beyond its end).
TEST(CodecTGA, ListingReadsTheHeaderAndNoPixel) {
  prueba::CarpetaTemporal dir;
  Bytes b(100, 0xff);
  // Type 10 is at byte 2; FF FF is the width 65535 and 00 10 the height 4096, low byte first; then
  // come 32 bits per pixel and the descriptor 0x20, listed as 32.
  const Bytes cabecera = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0x00, 0x10, 32, 0x20};
  std::copy(cabecera.begin(), cabecera.end(), b.begin());
  Archivo f;
  f.Asignar(dir.Escribir("grande.tga", b));
  f.Abrir();
  EXPECT_EQ(Lineas(tga::Listar(f)),
            (std::vector<std::string>{"Long. info. adic.: 0", "Paleta de color : 0", "Tipo de imagen : 10",
                                      "Indice 1 paleta : 0", "Elem. paleta : 0", "Bits elem. paleta : 0",
                                      "Origen X : 0", "Origen Y : 0", "Ancho : 65535", "Alto : 4096",
                                      "Bits por pixels : 32", "Varios campos : 32"}));
  // Stopping at 18 shows that nothing after the header was consumed.
  EXPECT_EQ(f.Posicion(), 18u);

  f.Posicionar(0);
  try {
    tga::Leer(f, {});
    ADD_FAILURE() << "decoded";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "Read beyond end of file");
  }
}

TEST(CodecTGA, ReadGivesThePictureItsListingAndTheRowsDone) {
  prueba::CarpetaTemporal dir;
  // Type 3 is uncompressed grey, here 2 x 2, and descriptor 0x20 puts the top row first, so 1 2
  // lies above 3 4.
  const Bytes b = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0x20, 1, 2, 3, 4};
  Archivo f;
  f.Asignar(dir.Escribir("g.tga", b));
  f.Abrir();
  std::vector<std::int32_t> filas;
  const codec::Leido l = tga::Leer(f, [&](std::int32_t n) { filas.push_back(n); });
  EXPECT_EQ(l.formato, Formato::TGA);
  ASSERT_TRUE(std::holds_alternative<Bitmap>(l.imagen));
  const Bitmap& bitmap = std::get<Bitmap>(l.imagen);
  EXPECT_EQ(bitmap.Pixel(1, 0), 2);
  EXPECT_EQ(bitmap.Pixel(0, 1), 3);
  // The file has no colour map, so the bitmap gets a grey palette in which index 4 is {4, 4, 4}.
  EXPECT_EQ(bitmap.PaletaAdjunta()[4], (ColorRGB{4, 4, 4}));
  EXPECT_EQ(l.cabecera.size(), 12u);
  EXPECT_EQ(filas, (std::vector<std::int32_t>{1, 2}));
}

}  // namespace
}  // namespace imagiro
