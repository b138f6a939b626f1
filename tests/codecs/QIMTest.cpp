/*
 * Checks the QIM codec: a 512-byte header, a 768-byte palette and then one byte per pixel without
 * row padding. Files are written from a Bitmap, row by row through Escritor, or from a colour
 * picture reduced on the way, and compared with bytes built by the test helpers or by another of
 * these routes. Reading must give back the picture, its palette and its header fields. Failed or
 * unfinished writes must leave the target as it was.
 */
#include "codecs/QIM.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "color/Cuantizador.hpp"
#include "comun/Ayuda.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
namespace qim = codec::qim;

// Only the first and last entries are not black, so a palette shifted or cut short shows at its
// ends.
Paleta PaletaDePrueba() {
  Paleta p{};
  p[0] = {1, 2, 3};
  p[255] = {7, 8, 9};
  return p;
}

// A 3 x 2 picture: its rows are 4 bytes apart in the bitmap.
Bitmap TresPorDos() {
  Bitmap b(3, 2);
  const std::uint8_t pixeles[] = {5, 1, 2, 3, 4, 250};
  for (int i = 0; i < 6; ++i) b.PonerPixel(i % 3, i / 3, pixeles[i]);
  b.PaletaAdjunta() = PaletaDePrueba();
  return b;
}

TEST(CodecQIM, HeaderAndPaletteOfEveryQIMWritten) {
  const auto b = qim::CabeceraYPaleta(512, 300, 8, PaletaDePrueba());
  EXPECT_EQ(b.size(), 1280u);
  // Numbers are little-endian: 00 05 is the pixel offset 1280, 00 02 the width 512, 2C 01 the
  // height 300, and the last byte the bits per pixel.
  EXPECT_EQ((Bytes(b.begin(), b.begin() + 15)),
            (Bytes{'Q', 'I', 0x00, 0x05, 0, 0, 0x00, 0x02, 0, 0, 0x2C, 0x01, 0, 0, 8}));
  EXPECT_EQ(Bytes(b.begin() + 15, b.begin() + 512), Bytes(497, 0));
  EXPECT_EQ((Bytes(b.begin() + 512, b.begin() + 515)), (Bytes{1, 2, 3}));
  EXPECT_EQ((Bytes(b.end() - 3, b.end())), (Bytes{7, 8, 9}));
}

TEST(CodecQIM, WritesABitmapRowsWithoutPadding) {
  prueba::CarpetaTemporal dir;
  std::vector<std::int32_t> filas;
  qim::Escribir(dir / "a.qim", TresPorDos(), 8, [&](std::int32_t n) { filas.push_back(n); });
  const Bytes archivo = prueba::LeerTodo(dir / "a.qim");
  EXPECT_EQ(archivo, prueba::ArchivoQIM(3, 2, {5, 1, 2, 3, 4, 250}, PaletaDePrueba()));
  // 1280 bytes before the pixels and 3 * 2 pixels; the fourth byte of each bitmap row is left out.
  EXPECT_EQ(archivo.size(), 1286u);
  EXPECT_EQ(filas, (std::vector<std::int32_t>{1, 2}));
}

TEST(CodecQIM, StreamingWriterTakesRowsOneByOneOrInBlocks) {
  prueba::CarpetaTemporal dir;
  const Bytes pixeles = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  {
    // The header says 4 bits per pixel, but rows are still given and stored as one byte per pixel.
    qim::Escritor w(dir / "b.qim", 4, 3, 4, {});
    w.EscribirFila(pixeles.data());
    // Two rows in one call, the last argument being the distance in bytes from one to the next.
    w.EscribirFilas(pixeles.data() + 4, 2, 4);
    // Without this call the destructor would discard the file, as the next test shows.
    w.Terminar();
  }
  EXPECT_EQ(prueba::LeerTodo(dir / "b.qim"), prueba::ArchivoQIM(4, 3, pixeles, {}, 4));
}

TEST(CodecQIM, AnUnfinishedWriterLeavesNothingAndTheOldFileUntouched) {
  prueba::CarpetaTemporal dir;
  { qim::Escritor w(dir / "nuevo.qim", 2, 2, 8, {}); }
  EXPECT_FALSE(prueba::Existe(dir / "nuevo.qim"));
  const std::string viejo = dir.Escribir("viejo.qim", {1, 2, 3});
  {
    // Opening a writer on an existing file must not truncate it; the old bytes stay until a
    // picture is finished.
    qim::Escritor w(viejo, 2, 2, 8, {});
    const std::uint8_t fila[] = {9, 9};
    w.EscribirFila(fila);
  }
  EXPECT_EQ(prueba::LeerTodo(viejo), (Bytes{1, 2, 3}));
  // The constructor itself refuses a width of 65536, before any file appears.
  EXPECT_THROW(qim::Escritor(dir / "enorme.qim", 65536, 1, 8, {}), EImagenNoValida);
  EXPECT_FALSE(prueba::Existe(dir / "enorme.qim"));
}

// Many colours over many rows: reduced on several threads, each block of
// rows written as it is mapped.
ImagenColor Degradado(std::int32_t ancho, std::int32_t alto) {
  ImagenColor im(ancho, alto);
  for (std::int32_t y = 0; y < alto; ++y) {
    for (std::int32_t x = 0; x < ancho; ++x) {
      // Dividing by the full width keeps red below 255: at 1300 wide, the last column gives 1299 *
      // 255 / 1300 = 254.
      im.PonerPixel(x, y, ImagenColor::Rgb(static_cast<std::uint8_t>(x * 255 / ancho),
                                           static_cast<std::uint8_t>(y * 255 / alto),
                                           static_cast<std::uint8_t>((x + y) % 97)));
    }
  }
  return im;
}

TEST(CodecQIM, AReducedPictureIsWrittenAsItsBitmapWouldBe) {
  prueba::CarpetaTemporal dir;
  // A large picture, one of a few pixels and one with no rows, which must still give a file and
  // report no progress.
  for (const ImagenColor& im : {Degradado(1300, 900), Degradado(5, 3), ImagenColor(4, 0)}) {
    std::vector<std::int32_t> filas;
    qim::EscribirCuantizada(dir / "c.qim", im, [&](std::int32_t n) { filas.push_back(n); });
    // The reference reduces the whole picture first and then writes its bitmap; both routes must
    // give the same bytes.
    qim::Escribir(dir / "b.qim", Cuantizar(im));
    EXPECT_EQ(prueba::LeerTodo(dir / "c.qim"), prueba::LeerTodo(dir / "b.qim")) << im.Ancho() << " x " << im.Alto();
    ASSERT_EQ(filas.size(), static_cast<std::size_t>(im.Alto()));
    for (std::int32_t i = 0; i < im.Alto(); ++i) ASSERT_EQ(filas[i], i + 1);
  }
  // The folder does not exist, so the error has to reach the caller even with a picture of many
  // rows.
  EXPECT_THROW(qim::EscribirCuantizada(dir / "no/hay/c.qim", Degradado(700, 400)), EInOutError);
  EXPECT_FALSE(prueba::Existe(dir / "no/hay/c.qim"));
}

// A write that fails part-way, at any write, leaves the old target as it
// was and nothing beside it.
TEST(CodecQIM, AReducedPictureWhoseWriteFailsLeavesTheOldTarget) {
  prueba::CarpetaTemporal dir;
  const ImagenColor im = Degradado(1300, 900);
  qim::EscribirCuantizada(dir / "b.qim", im);
  const Bytes bien = prueba::LeerTodo(dir / "b.qim");
  const std::string destino = dir.Escribir("c.qim", {1, 2, 3});
  int fallidas = 0;
  // Each round makes a later write fail, until n is beyond the number of writes the picture needs
  // and the call succeeds.
  for (long n = 1;; ++n) {
    prueba::FallarEscritura(n);
    bool fallo = false;
    try {
      qim::EscribirCuantizada(destino, im);
    } catch (const EInOutError&) {
      fallo = true;
    }
    // Reset whatever happened, so that a count not reached cannot spoil a later write.
    prueba::FallarEscritura(0);
    if (!fallo) {
      EXPECT_EQ(prueba::LeerTodo(destino), bien);
      break;
    }
    ++fallidas;
    EXPECT_EQ(prueba::LeerTodo(destino), (Bytes{1, 2, 3})) << "write " << n;
    // The two entries are b.qim and c.qim; a third would be a partial file left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Ruta()), {}), 2) << "write " << n;
  }
  // Without this the test would pass even if no write had been made to fail, since the loop would
  // end at n = 1.
  EXPECT_GE(fallidas, 3);
}

TEST(CodecQIM, ReadsWhatItWrites) {
  prueba::CarpetaTemporal dir;
  qim::Escribir(dir / "c.qim", TresPorDos());
  Archivo f;
  f.Asignar(dir / "c.qim");
  f.Abrir();
  std::vector<std::int32_t> filas;
  const codec::Leido l = qim::Leer(f, [&](std::int32_t n) { filas.push_back(n); });
  EXPECT_EQ(l.formato, Formato::QIM);
  const Bitmap& b = std::get<Bitmap>(l.imagen);
  ASSERT_EQ(b.Ancho(), 3);
  ASSERT_EQ(b.Alto(), 2);
  EXPECT_EQ(b.Pixel(0, 0), 5);
  EXPECT_EQ(b.Pixel(2, 1), 250);
  EXPECT_EQ(b.PaletaAdjunta(), PaletaDePrueba());
  EXPECT_EQ(filas, (std::vector<std::int32_t>{1, 2}));
  std::vector<std::string> lineas;
  for (const codec::Campo& c : l.cabecera) lineas.push_back(c.Linea());
  EXPECT_EQ(lineas, (std::vector<std::string>{"Tipo (1) : Q", "Tipo (2) : I", "Offset : 1280",
                                              "ancho : 3", "alto : 2", "Bits por pixel : 8"}));
  // The same open file is listed after being read, with no repositioning in between, and must give
  // the same fields.
  EXPECT_EQ(qim::Listar(f), l.cabecera);
}

TEST(CodecQIM, RefusesOtherFilesWithTheirMessage) {
  prueba::CarpetaTemporal dir;
  Bytes letras = prueba::ArchivoQIM(1, 1, {0});
  letras[0] = 'q';
  // Three pixels for a 2 x 2 picture, so the read ends one byte short.
  Bytes corto = prueba::ArchivoQIM(2, 2, {0, 0, 0});
  Bytes ancho = prueba::ArchivoQIM(1, 1, {0});
  // Byte 6 is where the width starts; 70000 must be refused for its size before the missing pixels
  // matter.
  prueba::PonerLE32(ancho, 6, 70000);
  const struct {
    const char* caso;
    Bytes archivo;
    std::string texto;
  } casos[] = {
      {"letters", letras, "No es un QIM."},
      {"empty", {}, "No es un QIM."},
      {"header only", {'Q', 'I'}, "Read beyond end of file"},
      {"pixels cut", corto, "Read beyond end of file"},
      {"width 70000", ancho, "Dimensiones de imagen no admitidas: 70000 x 1 pixeles"},
  };
  for (const auto& c : casos) {
    Archivo f;
    f.Asignar(dir.Escribir("r.qim", c.archivo));
    f.Abrir();
    try {
      qim::Leer(f, {});
      ADD_FAILURE() << c.caso;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.texto) << c.caso;
    }
    // The failure is told by the exception alone, with no I/O code left pending for the next
    // operation.
    EXPECT_EQ(IOResult(), 0) << c.caso;
  }
}

}  // namespace
}  // namespace imagiro
