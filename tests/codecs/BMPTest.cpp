#include "codecs/BMP.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "comun/Ayuda.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
namespace bmp = codec::bmp;

// `tam` zero bytes that start with the file header and a 40-byte
// information header: one plane, the pixels at `offset`.
Bytes CabeceraBMP(std::size_t tam, std::uint32_t offset, std::uint32_t ancho, std::uint32_t alto,
                  std::uint16_t bits) {
  Bytes b(tam, 0);
  b[0] = 'B';
  b[1] = 'M';
  prueba::PonerLE32(b, 10, offset);
  prueba::PonerLE32(b, 14, 40);
  prueba::PonerLE32(b, 18, ancho);
  prueba::PonerLE32(b, 22, alto);
  prueba::PonerLE16(b, 26, 1);
  prueba::PonerLE16(b, 28, bits);
  return b;
}

// A 24-bit 60000 x 4000 BMP cut after its header: the listing reads the
// header alone.
TEST(CodecBMP, ListingReadsTheHeaderAndNoPixel) {
  prueba::CarpetaTemporal dir;
  const Bytes b = CabeceraBMP(100, 54, 60000, 4000, 24);
  Archivo f;
  f.Asignar(dir.Escribir("grande.bmp", b));
  f.Abrir();
  const codec::Listado l = bmp::Listar(f);
  ASSERT_EQ(l.size(), 18u);
  EXPECT_EQ(l[8].Linea(), "Ancho : 60000");
  EXPECT_EQ(l[9].Linea(), "Alto : 4000");
  EXPECT_EQ(l[14].Linea(), "Resoluc. horiz.: 0");
  EXPECT_LE(f.Posicion(), 54u);
}

TEST(CodecBMP, ReadGivesThePictureAndTheColourCountRead) {
  prueba::CarpetaTemporal dir;
  Bytes b = CabeceraBMP(54 + 8 + 8, 62, 1, 2, 1);
  b[54 + 6] = 200;  // entry 1: red 200
  b[62] = 0x80;     // bottom row: index 1
  Archivo f;
  f.Asignar(dir.Escribir("a.bmp", b));
  f.Abrir();
  std::vector<std::int32_t> filas;
  const codec::Leido l = bmp::Leer(f, [&](std::int32_t n) { filas.push_back(n); });
  ASSERT_TRUE(std::holds_alternative<Bitmap>(l.imagen));
  const Bitmap& bitmap = std::get<Bitmap>(l.imagen);
  EXPECT_EQ(bitmap.Pixel(0, 1), 1);
  EXPECT_EQ(bitmap.Pixel(0, 0), 0);
  EXPECT_EQ(bitmap.PaletaAdjunta()[1], (ColorRGB{200, 0, 0}));
  EXPECT_EQ(l.cabecera[16].Linea(), "Indices tabla col.: 2");
  EXPECT_EQ(filas, (std::vector<std::int32_t>{1, 2}));

  Archivo otro;
  otro.Asignar(dir.Escribir("b.bmp", {'B', 'A', 0, 0}));
  otro.Abrir();
  EXPECT_THROW(bmp::Leer(otro, {}), EImagenNoValida);
}

// No state shared between decodes: the same files read on four threads at
// once give what one thread gives.
TEST(CodecBMP, DecodesOnSeveralThreadsAtOnce) {
  prueba::CarpetaTemporal dir;
  Bytes b = CabeceraBMP(54 + 1024, 54 + 1024, 61, 37, 8);
  for (int i = 0; i < 64 * 37; ++i) b.push_back(static_cast<std::uint8_t>(i * 7));
  const std::string ruta = dir.Escribir("h.bmp", b);
  auto leer = [&] {
    Archivo f;
    f.Asignar(ruta);
    f.Abrir();
    const codec::Leido l = bmp::Leer(f, {});
    const Bitmap& m = std::get<Bitmap>(l.imagen);
    return Bytes(m.Datos(), m.Datos() + m.Paso() * static_cast<std::size_t>(m.Alto()));
  };
  const Bytes esperado = leer();
  std::vector<int> iguales(4, 0);
  std::vector<std::thread> hilos;
  for (std::size_t h = 0; h < iguales.size(); ++h) {
    hilos.emplace_back([&, h] {
      for (int vez = 0; vez < 50; ++vez) iguales[h] += leer() == esperado ? 1 : 0;
    });
  }
  for (std::thread& t : hilos) t.join();
  EXPECT_EQ(iguales, (std::vector<int>(4, 50)));
}

}  // namespace
}  // namespace imagiro
