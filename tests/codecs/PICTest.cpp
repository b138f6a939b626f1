/*
 * Checks the PIC codec, whose files are a 512-byte template followed by 512 rows of 512 grey
 * bytes. Pictures are written through Escribir, which turns palette colours into greys by the
 * chosen formula, and are compared byte by byte or read back with Leer. Damaged files must be
 * refused with their message, and a writer dropped early must leave no file.
 */
#include "codecs/PIC.hpp"

#include <gtest/gtest.h>

#include "codecs/RampaGris.hpp"
#include "comun/Ayuda.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
namespace pic = codec::pic;

// The bytes i * 7 make a template whose copy in the file can be recognised. The letters go in last
// because the loop would overwrite them, and the reader requires them at byte 9.
pic::Opciones ConPlantilla(pic::Formula formula) {
  pic::Opciones o;
  o.formula = formula;
  for (std::size_t i = 0; i < o.plantilla.size(); ++i) o.plantilla[i] = static_cast<std::uint8_t>(i * 7);
  std::copy_n("PIC", 3, o.plantilla.begin() + 9);
  return o;
}

Bytes Leer(const std::string& ruta) { return prueba::LeerTodo(ruta); }

TEST(CodecPIC, WritesA300By200PictureCutTurnedAndFilled) {
  prueba::CarpetaTemporal dir;
  Bitmap b(300, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) b.PonerPixel(x, y, static_cast<std::uint8_t>(x % 2));
  }
  b.PaletaAdjunta()[0] = {255, 0, 0};
  b.PaletaAdjunta()[1] = {200, 100, 50};
  const pic::Opciones o = ConPlantilla(pic::Formula::Americana);
  std::int32_t filas = 0;
  pic::Escribir(dir / "a.pic", b, o, [&](std::int32_t n) { filas = n; });
  // Progress ends at the picture's 200 rows, although the file holds 512.
  EXPECT_EQ(filas, 200);
  const Bytes f = Leer(dir / "a.pic");
  ASSERT_EQ(f.size(), 262656u);
  EXPECT_EQ(Bytes(f.begin(), f.begin() + 512), Bytes(o.plantilla.begin(), o.plantilla.end()));
  for (int r = 0; r < 512; ++r) {
    for (int k = 0; k < 512; ++k) {
      const bool imagen = r < 200 && k >= 75 && k < 375;
      // The greys agree with the usual luma weights: 0.299 * 255 gives 76, and 59.8 + 58.7 + 5.7
      // gives 124. Anything outside columns 75 to 374 of the first 200 rows is the fill, 126.
      const int esperado = !imagen ? 126 : (k - 75) % 2 == 0 ? 76 : 124;
      ASSERT_EQ(f[512 + r * 512 + k], esperado) << r << " " << k;
    }
  }
}

TEST(CodecPIC, ReadsWhatItWritesAndRefusesOtherFiles) {
  prueba::CarpetaTemporal dir;
  // Larger than 512 x 512 both ways, so 88 columns and one row are lost.
  Bitmap b(600, 513);
  for (int y = 0; y < 513; ++y) {
    for (int x = 0; x < 600; ++x) b.PonerPixel(x, y, static_cast<std::uint8_t>(x + y));
  }
  // With a grey ramp each index is its own grey, so the pixels read back can be compared with the
  // indices written.
  b.PaletaAdjunta() = codec::RampaGris();
  pic::Escribir(dir / "g.pic", b, ConPlantilla(pic::Formula::Europea));
  Archivo f;
  f.Asignar(dir / "g.pic");
  f.Abrir();
  const codec::Leido l = pic::Leer(f, {});
  EXPECT_EQ(l.formato, Formato::PIC);
  EXPECT_TRUE(l.cabecera.empty());
  const Bitmap& g = std::get<Bitmap>(l.imagen);
  ASSERT_EQ(g.Ancho(), 512);
  ASSERT_EQ(g.Alto(), 512);
  EXPECT_EQ(g.PaletaAdjunta(), codec::RampaGris());
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) ASSERT_EQ(g.Pixel(x, y), b.Pixel(x, y)) << x << " " << y;
  }

  Bytes minusculas = Leer(dir / "g.pic");
  std::copy_n("pic", 3, minusculas.begin() + 9);
  const Bytes cortado(minusculas.begin(), minusculas.begin() + 300);
  Bytes filas_cortadas = Leer(dir / "g.pic");
  // The header is whole and 511 of the 512 rows are there, so the failure comes from reading rows,
  // not from the letters.
  filas_cortadas.resize(512 + 511 * 512);
  const struct {
    const char* caso;
    Bytes archivo;
    std::string texto;
  } casos[] = {
      {"letters in lower case", minusculas, "No es un PIC."},
      {"300 bytes", cortado, "No es un PIC."},
      {"a row missing", filas_cortadas, "Read beyond end of file"},
  };
  for (const auto& c : casos) {
    Archivo r;
    r.Asignar(dir.Escribir("r.pic", c.archivo));
    r.Abrir();
    try {
      pic::Leer(r, {});
      ADD_FAILURE() << c.caso;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.texto) << c.caso;
    }
  }
}

TEST(CodecPIC, AnUnfinishedWriterLeavesNothing) {
  prueba::CarpetaTemporal dir;
  {
    pic::Escritor w(dir / "a.pic", codec::RampaGris(), ConPlantilla(pic::Formula::Europea));
    const std::uint8_t fila[3] = {1, 2, 3};
    w.EscribirFila(fila, 3);
  }
  EXPECT_FALSE(prueba::Existe(dir / "a.pic"));
}

}  // namespace
}  // namespace imagiro
