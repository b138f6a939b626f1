// BMP through imagiro-cli: listing, picture and conversion.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>

using namespace std::string_literals;

#include "cli/Orden.hpp"
#include "comun/Ayuda.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
using prueba::Ejecutar;

// A 2 × 1 BMP of `bits` bits: 8 bits with a two-entry table, or 24 bits.
Bytes BMPDosPixeles(std::uint16_t bits) {
  // 54 bytes are the 14 of the file header and the 40 of the info header. Fields that are not set
  // below stay zero, compression among them.
  Bytes b(54);
  b[0] = 'B';
  b[1] = 'M';
  prueba::PonerLE32(b, 14, 40);  // biSize
  prueba::PonerLE32(b, 18, 2);   // biWidth
  prueba::PonerLE32(b, 22, 1);   // biHeight
  prueba::PonerLE16(b, 26, 1);   // biPlanes
  prueba::PonerLE16(b, 28, bits);
  if (bits == 8) {
    prueba::PonerLE32(b, 46, 2);                      // biClrUsed
    // Table entries are stored as blue, green, red and a spare byte, so 0, 0, 255, 0 is red. The
    // row that follows is two index bytes padded to a multiple of 4.
    b.insert(b.end(), {0, 0, 255, 0, 255, 0, 0, 0});  // red, blue
    b.insert(b.end(), {0, 1, 0, 0});                  // red, blue, padding
  } else {
    // Pixels too are blue, green, red. Two of them take 6 bytes, padded to 8.
    b.insert(b.end(), {0, 0, 255, 255, 0, 0, 0, 0});  // red, blue, padding
  }
  // The pixels start after the headers and the table, if there is one: 54 + 2 × 4 = 62.
  prueba::PonerLE32(b, 10, bits == 8 ? 62 : 54);  // bfOffBits
  // The size goes in last because it counts the data added above: 66 bytes with 8 bits, 62 with
  // 24.
  prueba::PonerLE32(b, 2, static_cast<std::uint32_t>(b.size()));       // bfSize
  return b;
}

TEST(CliBMP, InfoRenderAndConvert) {
  prueba::CarpetaTemporal dir;
  const std::string ocho = dir.Escribir("ocho.bmp", BMPDosPixeles(8));
  const std::string color = dir.Escribir("color.bmp", BMPDosPixeles(24));

  const auto info = Ejecutar({"info", ocho});
  ASSERT_EQ(info.estado, 0);
  const std::string& salida = info.salida;
  // Position 30 lies inside the third line, so the search finds that line's end and the first
  // three lines are compared. 19778 is 0x4D42, the bytes 'B' and 'M' read as a little-endian word.
  EXPECT_EQ(salida.substr(0, salida.find('\n', 30)), "Tipo : 19778\nTipo (1) : B\nTipo (2) : M");
  EXPECT_EQ(std::count(salida.begin(), salida.end(), '\n'), 18);

  // The `s` suffix keeps the zero bytes; as a plain C string the text would end after \xff.
  const std::string ppm_esperado = "P6\n2 1\n255\n\xff\x00\x00\x00\x00\xff"s;
  for (const std::string& bmp : {ocho, color}) {
    ASSERT_EQ(Ejecutar({"render", bmp, dir / "a.ppm"}).estado, 0) << bmp;
    const Bytes ppm = prueba::LeerTodo(dir / "a.ppm");
    EXPECT_EQ(std::string(ppm.begin(), ppm.end()), ppm_esperado) << bmp;
  }

  for (const std::string& bmp : {ocho, color}) {
    ASSERT_EQ(Ejecutar({"render", bmp, dir / "a.png"}).estado, 0) << bmp;
    const QImage png(QString::fromStdString(dir / "a.png"), "PNG");
    ASSERT_EQ(png.size(), QSize(2, 1)) << bmp;
    EXPECT_EQ(png.pixel(0, 0), qRgb(255, 0, 0)) << bmp;
    EXPECT_EQ(png.pixel(1, 0), qRgb(0, 0, 255)) << bmp;
  }

  ASSERT_EQ(Ejecutar({"convert", ocho, dir / "a.qim"}).estado, 0);
  const Bytes qim = prueba::LeerTodo(dir / "a.qim");
  // The pixels begin at offset 1280, one byte each, so two pixels make 1282 bytes.
  ASSERT_EQ(qim.size(), 1282u);
  EXPECT_EQ((Bytes{qim[1280], qim[1281]}), (Bytes{0, 1}));

  ASSERT_EQ(Ejecutar({"convert", color, dir / "b.qim"}).estado, 0);
  const Bytes qim_color = prueba::LeerTodo(dir / "b.qim");
  // A 24-bit source has no indices of its own to compare with, so only the size is checked here.
  ASSERT_EQ(qim_color.size(), 1282u);
}

}  // namespace
}  // namespace imagiro
