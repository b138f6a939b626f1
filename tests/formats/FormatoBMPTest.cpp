/*
 * Builds small BMP files byte by byte, loads them without a screen and checks the pixels drawn,
 * the field listing, the gauge, the messages and the QIM files converted from them. A DefBMP
 * describes a picture, ArchivoBMP turns it into bytes, and the fixture writes these to a temporary
 * folder and runs the load as a command. The tests then read back what the viewer, the gauge and
 * the message boxes recorded. Conversion and listing take no source argument: they work on the
 * last file loaded, so a load has to come first.
 */
#include "formats/FormatoBMP.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "comun/Ayuda.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;

// A BMP file built in code. `cabecera_extra` goes at byte 54 (bit-field
// masks, or the rest of a larger information header); the header is padded
// with zeros to `info` bytes; then the colour table, then the pixels.
struct DefBMP {
  // The tests fill this struct with designated initialisers, which must follow the declaration
  // order; moving a field breaks their compilation.
  std::int32_t ancho = 1;
  // A negative height means that the rows are stored from the top down: -3 is a picture of 3 rows
  // whose first stored row is the top one.
  std::int32_t alto = 1;
  std::uint16_t bits = 8;
  // 0 is uncompressed, 1 RLE8, 2 RLE4 and 3 bit fields. Under a 64-byte header 3 stands for
  // Huffman 1D and 4 for RLE24 instead.
  std::uint32_t compresion = 0;
  // 0 stands for the full table of the depth, 2 to the power of bits.
  std::uint32_t colores_usados = 0;
  // Size of the information header, counted from byte 14: 12, 16 and 64 are the OS/2 forms, 40 and
  // the other larger ones the Windows forms.
  std::uint32_t info = 40;
  Bytes cabecera_extra{};
  Bytes tabla{};  // empty: as many zero entries as the reader takes
  Bytes pixeles{};
};

// Starts from the 14-byte file header plus a 40-byte information header, then cuts or extends that
// to the size asked for. Nothing is validated, so a test can describe a file that the reader has
// to refuse.
Bytes ArchivoBMP(const DefBMP& d) {
  Bytes b(54);
  b[0] = 'B';  // bfType
  b[1] = 'M';
  // 2: bfSize, 10: bfOffBits, filled in at the end; 6, 8: reserved
  prueba::PonerLE32(b, 14, d.info);  // biSize
  prueba::PonerLE32(b, 18, static_cast<std::uint32_t>(d.ancho));
  // The cast stores a negative height in two's complement: -2 becomes 0xfffffffe, which reads back
  // as -2.
  prueba::PonerLE32(b, 22, static_cast<std::uint32_t>(d.alto));
  prueba::PonerLE16(b, 26, 1);  // biPlanes
  prueba::PonerLE16(b, 28, d.bits);
  prueba::PonerLE32(b, 30, d.compresion);
  prueba::PonerLE32(b, 34, static_cast<std::uint32_t>(d.pixeles.size()));  // biSizeImage
  prueba::PonerLE32(b, 38, 2835);                                          // biXPelsPerMeter
  prueba::PonerLE32(b, 42, 2835);                                          // biYPelsPerMeter
  prueba::PonerLE32(b, 46, d.colores_usados);
  prueba::PonerLE32(b, 50, 0);  // biClrImportant
  if (d.info == 12) {
    // OS/2 1.x: 16-bit width and height, planes, bits; nothing more.
    b.resize(26);
    // Bytes 18 to 25 still hold parts of the 32-bit layout written above, so all four 16-bit
    // fields are written over them.
    prueba::PonerLE16(b, 18, static_cast<std::uint16_t>(d.ancho));
    prueba::PonerLE16(b, 20, static_cast<std::uint16_t>(d.alto));
    prueba::PonerLE16(b, 22, 1);
    prueba::PonerLE16(b, 24, d.bits);
  } else if (d.info < 40) {
    // With 16 bytes the cut falls at byte 30, just after the bit depth. Compression, sizes,
    // resolutions and colour counts are then absent from the file.
    b.resize(14 + d.info);  // the fields up to the header's end
  }
  // With a 40-byte header the 12 mask bytes go between header and table, and the table starts at
  // 66. With 124 bytes the same masks lie inside the header, which the next line pads up to byte
  // 138.
  b.insert(b.end(), d.cabecera_extra.begin(), d.cabecera_extra.end());
  if (b.size() < 14 + d.info) b.resize(14 + d.info);
  Bytes tabla = d.tabla;
  if (tabla.empty() && d.bits <= 8) {
    const std::uint32_t completa = 1u << d.bits;
    // For 4 bits and no count this is 16 entries of 4 bytes, 64 in all; a count of 300 at 8 bits
    // is held to 256. OS/2 1.x entries take 3 bytes, so its 1-bit table has 6.
    tabla.resize((d.info == 12 ? 3 : 4) * (d.colores_usados == 0 ? completa : std::min(d.colores_usados, completa)));
  }
  b.insert(b.end(), tabla.begin(), tabla.end());
  // Has to run between table and pixels: the size reached at this point is the offset of the first
  // pixel byte. The total size can be filled in only after the pixels have been added.
  prueba::PonerLE32(b, 10, static_cast<std::uint32_t>(b.size()));
  b.insert(b.end(), d.pixeles.begin(), d.pixeles.end());
  prueba::PonerLE32(b, 2, static_cast<std::uint32_t>(b.size()));
  return b;
}

// Colour-table entries as stored: blue, green, red, reserved.
Bytes Tabla(std::initializer_list<ColorRGB> colores) {
  Bytes t;
  // ColorRGB lists red first but the file stores blue first, so kRojo becomes 0, 0, 255, 0.
  for (const ColorRGB& c : colores) t.insert(t.end(), {c.b, c.g, c.r, 0});
  return t;
}

// OS/2 1.x entries: blue, green, red.
Bytes Tabla3(std::initializer_list<ColorRGB> colores) {
  Bytes t;
  for (const ColorRGB& c : colores) t.insert(t.end(), {c.b, c.g, c.r});
  return t;
}

// Red, green and blue masks as three little-endian 32-bit values, in that order: 0xf800 is stored
// as 00 f8 00 00.
Bytes Mascaras(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  Bytes m(12);
  prueba::PonerLE32(m, 0, r);
  prueba::PonerLE32(m, 4, g);
  prueba::PonerLE32(m, 8, b);
  return m;
}

constexpr ColorRGB kNegro{0, 0, 0};
constexpr ColorRGB kBlanco{255, 255, 255};
constexpr ColorRGB kRojo{255, 0, 0};
constexpr ColorRGB kVerde{0, 255, 0};
constexpr ColorRGB kAzul{0, 0, 255};

// Resets the module state before and after each test, because the last file loaded is remembered
// between commands and would otherwise reach the next test.
class BMP : public ::testing::Test {
 protected:
  BMP() { ReiniciarModulos(); }
  ~BMP() override { ReiniciarModulos(); }

  bool Cargar(const DefBMP& d) { return CargarArchivo(ArchivoBMP(d)); }
  bool CargarArchivo(const Bytes& archivo) {
    // The name is the same for each load, so a new load overwrites the previous source. Tests that
    // remove or replace the source rely on this name.
    const std::string ruta = dir.Escribir("imagen.bmp", archivo);
    return EjecutarComando([&] { FormatoBMP::CargarBMP(ruta); });
  }
  bool Convertir(const std::string& destino) {
    // Passes the target only. The source is the file of the last successful load, which the
    // conversion opens again on disk.
    return EjecutarComando([&] { FormatoBMP::BMPaQIM(destino); });
  }
  std::vector<std::string> Listado() {
    // The lines read next are those of this listing alone: a second call in the same test again
    // gives 18, not 36.
    FormatoBMP::InfoBMP();
    return e.info.Lineas();
  }
  // The colours shown in one row of the indexed picture.
  std::vector<ColorRGB> FilaColores(std::int32_t y) {
    // Needs an indexed picture in the viewer, since the pointer is used at once. For 16, 24 and 32
    // bits FilaColor is the one to call.
    const Bitmap* b = e.visor().Indexada();
    std::vector<ColorRGB> c;
    for (std::int32_t x = 0; x < b->Ancho(); ++x) c.push_back(b->PaletaAdjunta()[b->Pixel(x, y)]);
    return c;
  }
  std::vector<std::uint8_t> FilaIndices(std::int32_t y) {
    const Bitmap* b = e.visor().Indexada();
    // Two pointers in braces select the vector's range constructor, so this copies the row's
    // bytes. They are raw indices, which still differ when two palette entries have the same
    // colour.
    return {b->Fila(y), b->Fila(y) + b->Ancho()};
  }
  std::vector<std::uint32_t> FilaColor(std::int32_t y) {
    const ImagenColor* i = e.visor().Color();
    // Values are 0xffRRGGBB; the top byte is part of what the tests compare.
    return {i->Fila(y), i->Fila(y) + i->Ancho()};
  }
  std::string UnicoMensaje() {
    // With no message or several, the placeholder equals none of the expected texts, so one
    // comparison checks both the count and the wording.
    return e.cajas.Mostradas().size() == 1 ? e.cajas.Mostradas()[0].texto : "(not one message)";
  }

  EntornoSinPantalla e;
  prueba::CarpetaTemporal dir;
};

struct CasoFila {
  const char* caso;
  std::uint16_t bits;
  std::int32_t ancho;
  Bytes fila;  // one stored row, padding included
  std::vector<std::uint8_t> indices;
};

TEST_F(BMP, StrideAndPixelOrderOfEachIndexedDepth) {
  const Bytes t16 = Tabla({kNegro, kBlanco, kRojo, kVerde, kAzul, kNegro, kNegro, kNegro, kNegro,
                           kNegro, kNegro, kNegro, kNegro, kNegro, kNegro, kNegro});
  // Unused bits and padding are set to non-zero values, so reading them as pixels would show.
  // 0xa5, 0x40 is 10100101 01 for ten columns; in 0x12, 0x34, 0x2f the last f lies beyond column
  // 4.
  const CasoFila casos[] = {
      {"1 bit, width 1: top bit", 1, 1, {0x80, 0x7f, 0x7f, 0x7f}, {1}},
      {"1 bit, width 10: two bytes", 1, 10, {0xa5, 0x40, 0xff, 0xff}, {1, 0, 1, 0, 0, 1, 0, 1, 0, 1}},
      {"4 bits, width 5: column 4 is byte 2's high nibble", 4, 5, {0x12, 0x34, 0x2f, 0xff},
       {1, 2, 3, 4, 2}},
      {"8 bits, width 3: one padding byte", 8, 3, {4, 3, 2, 9}, {4, 3, 2}},
  };
  for (const CasoFila& c : casos) {
    DefBMP d{.ancho = c.ancho, .alto = 2, .bits = c.bits, .tabla = t16};
    // The table has just 16 entries. With a count of 0 an 8-bit file would be taken to have 256,
    // and reading them would run on into the pixels.
    if (c.bits == 8) d.colores_usados = 16;
    // The row under test is stored second, so a stride that is off by even one byte shifts it and
    // the indices no longer match.
    d.pixeles = Bytes(c.fila.size(), 0);  // stored row 0 = bottom
    d.pixeles.insert(d.pixeles.end(), c.fila.begin(), c.fila.end());
    ASSERT_TRUE(Cargar(d)) << c.caso;
    EXPECT_EQ(e.visor().Indexada()->Ancho(), c.ancho) << c.caso;
    EXPECT_EQ(FilaIndices(0), c.indices) << c.caso;
    EXPECT_EQ(FilaIndices(1), std::vector<std::uint8_t>(c.indices.size(), 0)) << c.caso;
  }
}

// Wide rows with padding, over more rows than one block read holds.
TEST_F(BMP, ManyWideRowsEitherWayUp) {
  const std::int32_t ancho = 4097, filas = 70;
  for (std::uint16_t bits : {std::uint16_t{4}, std::uint16_t{8}}) {
    // 4097 pixels need 2049 bytes at 4 bits and 4097 at 8 bits, rounded up to a multiple of 4:
    // 2052 and 4100. Both leave 3 bytes of padding.
    const std::size_t paso = BytesPorFila(ancho, bits, 4);
    const int modulo = bits == 8 ? 251 : 16;
    // The index expected at column x of stored row r. Neighbouring columns and rows get different
    // values, so a shift by one pixel or one row is noticed. The modulus keeps 4-bit values within
    // a nibble.
    auto valor = [&](std::int32_t x, std::int32_t r) { return static_cast<std::uint8_t>((x * 7 + r * 13) % modulo); };
    Bytes pixeles(paso * filas, 0xee);
    for (std::int32_t r = 0; r < filas; ++r) {
      for (std::int32_t x = 0; x < ancho; ++x) {
        std::uint8_t& b = pixeles[static_cast<std::size_t>(r) * paso + static_cast<std::size_t>(x * bits / 8)];
        // At 4 bits an even column sets the high nibble and clears the low one, and the odd column
        // after it adds its own. The columns must therefore be filled from left to right.
        b = bits == 8 ? valor(x, r)
                      : static_cast<std::uint8_t>(x % 2 == 0 ? valor(x, r) << 4 : (b & 0xf0) | valor(x, r));
      }
    }
    for (const bool arriba_abajo : {false, true}) {
      ASSERT_TRUE(Cargar({.ancho = ancho, .alto = arriba_abajo ? -filas : filas, .bits = bits, .pixeles = pixeles}));
      const Bitmap* b = e.visor().Indexada();
      for (std::int32_t r = 0; r < filas; ++r) {
        // The bytes are the same for both loads; only the sign of the height differs. Stored row 0
        // is shown at y 69 when bottom-up and at y 0 when top-down.
        const std::int32_t y = arriba_abajo ? r : filas - 1 - r;
        for (std::int32_t x = 0; x < ancho; ++x) {
          // ASSERT stops at the first wrong pixel; EXPECT could report up to 286790 of them per
          // load.
          ASSERT_EQ(b->Pixel(x, y), valor(x, r)) << bits << " " << arriba_abajo << " " << x << "," << r;
        }
      }
      EXPECT_EQ(e.indicador.Valores().back(), 100);
    }
  }
}

TEST_F(BMP, OneBitColoursComeFromTheFilesTable) {
  // White first: index 0 is white.
  ASSERT_TRUE(Cargar({.ancho = 2, .alto = 1, .bits = 1, .tabla = Tabla({kBlanco, kRojo}),
                      .pixeles = {0x40, 0, 0, 0}}));
  // The top bits of 0x40 are 0 and 1, so the row shows entry 0 and then entry 1. A reader that
  // assumed black and white would fail on both.
  EXPECT_EQ(FilaColores(0), (std::vector<ColorRGB>{kBlanco, kRojo}));
}

TEST_F(BMP, ColourCountZeroReadsTheWholeTableAndIsListedAsRead) {
  Bytes tabla(1024, 0);
  // Byte 1022 is in the last entry of the table, so the colour is right only if all 256 entries
  // were read.
  tabla[4 * 255 + 2] = 200;  // entry 255, red
  ASSERT_TRUE(Cargar({.ancho = 1, .alto = 1, .bits = 8, .tabla = tabla, .pixeles = {255, 0, 0, 0}}));
  EXPECT_EQ(FilaColores(0)[0], (ColorRGB{200, 0, 0}));
  EXPECT_EQ(Listado()[16], "Indices tabla col.: 256");

  ASSERT_TRUE(Cargar({.ancho = 2, .alto = 1, .bits = 4, .tabla = Bytes(64, 0),
                      .pixeles = {0x00, 0, 0, 0}}));
  EXPECT_EQ(Listado()[16], "Indices tabla col.: 16");
}

TEST_F(BMP, SixteenColoursOfEightBitsAndAStrayIndexDrawsBlack) {
  // 16 entries, the 16th red; then the pixels right after them.
  Bytes tabla(64, 0xff);
  // Entry 15 starts at byte 60. Clearing its blue and green leaves red at 255; the other entries
  // stay white, so a stray index that wrapped round to one of them would not come out black.
  tabla[60] = 0;
  tabla[61] = 0;
  const DefBMP d{.ancho = 3, .alto = 1, .bits = 8, .colores_usados = 16, .tabla = tabla,
                 .pixeles = {15, 16, 255, 0}};
  ASSERT_TRUE(Cargar(d));
  EXPECT_EQ(FilaColores(0), (std::vector<ColorRGB>{kRojo, kNegro, kNegro}));
  // The stray indices are kept as stored; it is their palette entries that are black.
  EXPECT_EQ(FilaIndices(0), (std::vector<std::uint8_t>{15, 16, 255}));
  EXPECT_EQ(Listado()[16], "Indices tabla col.: 16");
}

TEST_F(BMP, MoreThan256ColoursReadsOnly256) {
  // The 1024 bytes of table end where the pixels start: a 300-entry count
  // must not read past them.
  Bytes tabla(1024, 0);
  tabla[4 * 7 + 1] = 99;  // entry 7, green
  ASSERT_TRUE(Cargar({.ancho = 1, .alto = 1, .bits = 8, .colores_usados = 300, .tabla = tabla,
                      .pixeles = {7, 0, 0, 0}}));
  EXPECT_EQ(FilaColores(0)[0], (ColorRGB{0, 99, 0}));
}

TEST_F(BMP, ListingOfTheEighteenFields) {
  ASSERT_TRUE(Cargar({.ancho = 3, .alto = -2, .bits = 8, .colores_usados = 1, .tabla = Tabla({kRojo}),
                      .pixeles = Bytes(8, 0)}));
  // 19778 is 0x4d42, the letters B and M read as a little-endian number. The offset is 54 + 4 for
  // the one table entry, and the size 58 + 8 for two rows of 4 bytes. The height keeps its sign.
  EXPECT_EQ(Listado(), (std::vector<std::string>{
                           "Tipo : 19778", "Tipo (1) : B", "Tipo (2) : M", "Tamaño : 66",
                           "Reservado 1 : 0", "Reservado 2 : 0", "Offset : 58",
                           "Bits infoheader : 40", "Ancho : 3", "Alto : -2", "Planos : 1",
                           "Bits por pixel : 8", "Compresion : 0", "Tamaño (bytes) : 8",
                           "Resoluc. horiz.: 2835", "Resoluc. vertic.: 2835",
                           "Indices tabla col.: 1", "Indices signific.: 0"}));
}

TEST_F(BMP, BottomUpAndTopDownRowsDrawTheRightWayUp) {
  const Bytes filas = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};  // stored rows 0, 1, 2
  ASSERT_TRUE(Cargar({.ancho = 1, .alto = 3, .bits = 8, .pixeles = filas}));
  EXPECT_EQ(e.visor().Indexada()->Pixel(0, 0), 3);
  EXPECT_EQ(e.visor().Indexada()->Pixel(0, 2), 1);
  ASSERT_TRUE(Cargar({.ancho = 1, .alto = -3, .bits = 8, .pixeles = filas}));
  // The picture's own height is positive although the file says -3.
  EXPECT_EQ(e.visor().Indexada()->Alto(), 3);
  EXPECT_EQ(e.visor().Indexada()->Pixel(0, 0), 1);
  EXPECT_EQ(e.visor().Indexada()->Pixel(0, 2), 3);
  EXPECT_EQ(e.visor().AltoImagen(), 3);
}

TEST_F(BMP, LargerInformationHeadersPutTheTableAfterThem) {
  // The extra bytes are 0xff, so a table read from byte 54 instead of 14 + info would turn the
  // pixel white. Index 1, the high nibble of 0x10, must come out green.
  for (std::uint32_t info : {52u, 56u, 108u, 124u}) {
    // The larger header's own bytes are not colours.
    const DefBMP d{.ancho = 1, .alto = 1, .bits = 4, .colores_usados = 2, .info = info, .cabecera_extra = Bytes(info - 40, 0xff),
                   .tabla = Tabla({kNegro, kVerde}), .pixeles = {0x10, 0, 0, 0}};
    ASSERT_TRUE(Cargar(d)) << info;
    EXPECT_EQ(FilaColores(0)[0], kVerde) << info;
  }
}

TEST_F(BMP, GaugeMovesOncePerRowThen100) {
  ASSERT_TRUE(Cargar({.ancho = 1, .alto = 3, .bits = 8, .pixeles = Bytes(12, 0)}));
  // Rows done as a percentage, rounded to the nearest: 1 of 3 is 33 and 2 of 3 is 67. The last row
  // already gives 100, which is not repeated afterwards.
  EXPECT_EQ(e.indicador.Valores(), (std::vector<std::int32_t>{33, 67, 100}));
  EXPECT_TRUE(e.visor().Visible());
  EXPECT_EQ(e.visor().Titulo(), MayusculasAscii(dir / "imagen.bmp"));
  EXPECT_EQ(e.visor().Ancho(), 36);
  EXPECT_EQ(e.visor().Alto(), 38);
}

// RLE8: run, absolute with its padding byte, delta, end of line, a run cut
// at the row's end, end of bitmap. Width 4, height 3.
TEST_F(BMP, RLE8WithEveryCode) {
  const Bytes datos = {
      2,    7,                 // row 0: two 7s
      0,    3,    1, 2, 3, 0,  // absolute: 1 2 3 and a padding byte (row 0 full: 7 7 1 2)
      0,    0,                 // end of line
      0,    2,    1, 1,        // delta: right 1, up 1 (row 2, x 1)
      9,    5,                 // a run of 9 cut at the row's end: x 1..3
      0,    1,                 // end of bitmap; row 1 stays 0
  };
  ASSERT_TRUE(Cargar({.ancho = 4, .alto = 3, .bits = 8, .compresion = 1, .pixeles = datos}));
  // RLE rows count from the bottom, so "row 0" of the data is y 2 here. Of the absolute run 1 2 3
  // only two values fit after the two 7s, yet all its bytes and the padding must be consumed to
  // stay in step with the codes.
  EXPECT_EQ(FilaIndices(2), (std::vector<std::uint8_t>{7, 7, 1, 2}));
  EXPECT_EQ(FilaIndices(1), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(FilaIndices(0), (std::vector<std::uint8_t>{0, 5, 5, 5}));
  // The gauge still reports each row, including row 1, which the delta jumped over.
  EXPECT_EQ(e.indicador.Valores(), (std::vector<std::int32_t>{33, 67, 100}));
}

// RLE4: a run alternates its two nibbles; absolute takes nibbles in order.
TEST_F(BMP, RLE4WithEveryCode) {
  const Bytes datos = {
      3,    0x12,                   // 1 2 1
      0,    5,    0x34, 0x56, 0x70, 0,  // absolute 3 4 5 6 7 (cut at width 6), 3 bytes + pad
      0,    0,                      // end of line
      0,    2,    4, 0,             // delta right 4
      4,    0xab,                   // a b, cut after 2
      0,    0,                      // end of line: past the top row, the picture ends
  };
  ASSERT_TRUE(Cargar({.ancho = 6, .alto = 2, .bits = 4, .compresion = 2, .tabla = Bytes(64, 0),
                      .pixeles = datos}));
  // The run of 3 leaves room for three of the five absolute values: 3, 4 and 5 are drawn, 6 and 7
  // dropped.
  EXPECT_EQ(FilaIndices(1), (std::vector<std::uint8_t>{1, 2, 1, 3, 4, 5}));
  // The delta leaves columns 0 to 3 untouched, at index 0. There is no end-of-bitmap code: the end
  // of line after the top row is enough to finish.
  EXPECT_EQ(FilaIndices(0), (std::vector<std::uint8_t>{0, 0, 0, 0, 0xa, 0xb}));
}

TEST_F(BMP, RLEThatRunsPastTheImageStopsThere) {
  // A delta far past the top row, then runs: nothing is drawn out of bounds.
  const Bytes datos = {1, 9, 0, 2, 0, 200, 255, 3, 255, 3, 0, 0, 255, 3};
  ASSERT_TRUE(Cargar({.ancho = 2, .alto = 2, .bits = 8, .compresion = 1, .pixeles = datos}));
  // Only the first run lands in the picture. The delta moves up 200 rows in a picture of 2, so the
  // load ends well although no end-of-bitmap code follows.
  EXPECT_EQ(FilaIndices(1), (std::vector<std::uint8_t>{9, 0}));
  EXPECT_EQ(FilaIndices(0), (std::vector<std::uint8_t>{0, 0}));
}

TEST_F(BMP, FullColourDepths) {
  // 24 bits, width 2: blue, green, red per pixel, then 2 padding bytes.
  ASSERT_TRUE(Cargar({.ancho = 2, .alto = 1, .bits = 24, .pixeles = {1, 2, 3, 4, 5, 6, 0, 0}}));
  EXPECT_EQ(FilaColor(0), (std::vector<std::uint32_t>{0xff030201, 0xff060504}));

  // 16 bits, 5-5-5 by default: pure red, pure green, pure blue, padding.
  ASSERT_TRUE(Cargar({.ancho = 3, .alto = 1, .bits = 16, .pixeles = {0x00, 0x7c, 0xe0, 0x03, 0x1f, 0x00, 0, 0}}));
  EXPECT_EQ(FilaColor(0), (std::vector<std::uint32_t>{0xffff0000, 0xff00ff00, 0xff0000ff}));

  // 16 bits, 5-6-5 bit fields: green 1 of 63 rounds to 4.
  ASSERT_TRUE(Cargar({.ancho = 2, .alto = 1, .bits = 16, .compresion = 3,
                      .cabecera_extra = Mascaras(0xf800, 0x07e0, 0x001f), .pixeles = {0x20, 0x00, 0x00, 0xf8}}));
  // The first pixel is 0x0020, green 1 in a 6-bit field: 1 * 255 / 63 is about 4.05, hence 4. The
  // second, 0xf800, has all red bits set and reaches exactly 255.
  EXPECT_EQ(FilaColor(0), (std::vector<std::uint32_t>{0xff000400, 0xffff0000}));

  // The same over 32769 rows: a picture large enough to take its colours
  // from a table of every 16-bit value.
  Bytes filas;
  // Two pixels in each of 32769 rows make 65538, just above the 65536 values that 16 bits can
  // take. The colours must be the same as in the small picture.
  for (int y = 0; y < 32769; ++y) filas.insert(filas.end(), {0x20, 0x00, 0x00, 0xf8});
  ASSERT_TRUE(Cargar({.ancho = 2, .alto = 32769, .bits = 16, .compresion = 3,
                      .cabecera_extra = Mascaras(0xf800, 0x07e0, 0x001f), .pixeles = filas}));
  EXPECT_EQ(FilaColor(0), (std::vector<std::uint32_t>{0xff000400, 0xffff0000}));
  EXPECT_EQ(FilaColor(32768), (std::vector<std::uint32_t>{0xff000400, 0xffff0000}));

  // 32 bits: the top byte is not alpha.
  ASSERT_TRUE(Cargar({.ancho = 1, .alto = -1, .bits = 32, .pixeles = {1, 2, 3, 0}}));
  // The fourth byte is 0, which as alpha would make the pixel transparent; the result is opaque
  // all the same.
  EXPECT_EQ(FilaColor(0), (std::vector<std::uint32_t>{0xff030201}));

  // 32 bits with bit fields in a V5 header: red in the low byte.
  ASSERT_TRUE(Cargar({.ancho = 1, .alto = 1, .bits = 32, .compresion = 3, .info = 124,
                      .cabecera_extra = Mascaras(0x000000ff, 0x0000ff00, 0x00ff0000), .pixeles = {1, 2, 3, 4}}));
  // The pixel reads as 0x04030201. The masks take red from the lowest byte, so red is 1, green 2
  // and blue 3, the reverse of the default order, and the 4 belongs to no mask.
  EXPECT_EQ(FilaColor(0), (std::vector<std::uint32_t>{0xff010203}));
  EXPECT_TRUE(e.visor().Visible());
}

// The full-colour path does not move the gauge, and a height of 0 is an
// empty picture.
TEST_F(BMP, FullColourLeavesTheGaugeAloneAndMayBeEmpty) {
  // At width 1 the three depths need 2, 3 and 4 bytes per row, each padded to 4, so the same 12
  // bytes serve as three rows for all of them.
  for (const std::uint16_t bits : {std::uint16_t{16}, std::uint16_t{24}, std::uint16_t{32}}) {
    e.indicador.Olvidar();
    ASSERT_TRUE(Cargar({.ancho = 1, .alto = 3, .bits = bits, .pixeles = Bytes(12, 0)})) << bits;
    EXPECT_TRUE(e.indicador.Valores().empty()) << bits;
    EXPECT_TRUE(e.visor().Visible()) << bits;
  }
  e.cajas.Olvidar();
  VisorSinPantalla& visor = e.NuevoVisor();
  ASSERT_TRUE(Cargar({.ancho = 2, .alto = 0, .bits = 24}));
  EXPECT_TRUE(e.cajas.Mostradas().empty());
  EXPECT_TRUE(visor.Visible());
  // Checked first because the next two lines use the pointer. An empty picture is still a picture
  // here: it exists, with its width and a height of 0.
  ASSERT_NE(visor.Color(), nullptr);
  EXPECT_EQ(visor.Color()->Alto(), 0);
  EXPECT_EQ(visor.Color()->Ancho(), 2);
}

struct Rechazo {
  const char* caso;
  Bytes archivo;
  // A file without the BM mark gives an information box; the failures after that point give an
  // error box.
  CajasSinPantalla::Tipo tipo;
  std::string texto;
};

TEST_F(BMP, EachFailureShowsOneMessageAndNothingIsShown) {
  using T = CajasSinPantalla::Tipo;
  Bytes sin_bm = ArchivoBMP({.pixeles = {0, 0, 0, 0}});
  sin_bm[1] = 'A';
  Bytes tabla_corta = ArchivoBMP({.bits = 4, .tabla = Bytes(64, 0)});
  // The full table ends at 54 + 64, so its last entry is missing.
  tabla_corta.resize(54 + 60);
  Bytes filas_cortas = ArchivoBMP({.ancho = 4, .alto = 4, .bits = 8, .pixeles = Bytes(16, 0)});
  filas_cortas.pop_back();
  Bytes cabecera_20 = ArchivoBMP({.pixeles = {0, 0, 0, 0}});
  // Changes only the size field at byte 14 and leaves the rest of a 40-byte header in place, so
  // the refusal depends on that number alone.
  prueba::PonerLE32(cabecera_20, 14, 20);
  Bytes os2_corto = ArchivoBMP({.bits = 1, .info = 12});
  // One byte short of the 26 that the file header and a 12-byte header take together.
  os2_corto.resize(25);
  // Several of these files carry no pixels at all. That they report depth, compression or
  // dimensions, not a read past the end, shows that those checks come before the pixels are read.
  // Height 0 is refused for an indexed picture, unlike one in full colour.
  const Rechazo casos[] = {
      {"not BM", sin_bm, T::Informacion, "No es un BMP."},
      {"empty file", {}, T::Informacion, "No es un BMP."},
      {"BM and 18 more bytes", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       T::Error, "Read beyond end of file."},
      {"table cut", tabla_corta, T::Error, "Read beyond end of file."},
      {"rows cut", filas_cortas, T::Error, "Read beyond end of file."},
      {"RLE data ends before the last row",
       ArchivoBMP({.ancho = 2, .alto = 2, .bits = 8, .compresion = 1, .pixeles = {2, 1, 0, 0}}),
       T::Error, "Read beyond end of file."},
      {"20-byte header", cabecera_20, T::Error, "Cabecera de información BMP de 20 bytes no admitida."},
      {"OS/2 1.x, 16 bits", ArchivoBMP({.bits = 16, .info = 12, .pixeles = Bytes(4, 0)}), T::Error,
       "Profundidad de color BMP no admitida: 16 bits por pixel."},
      {"OS/2 2.x, Huffman 1D", ArchivoBMP({.bits = 1, .compresion = 3, .info = 64, .pixeles = Bytes(4, 0)}),
       T::Error, "Compresión BMP de OS/2 no admitida: Huffman 1D."},
      {"OS/2 2.x, RLE24", ArchivoBMP({.bits = 24, .compresion = 4, .info = 64, .pixeles = {0, 1}}), T::Error,
       "Compresión BMP de OS/2 no admitida: RLE24."},
      {"OS/2 1.x cut in its header", os2_corto, T::Error, "Read beyond end of file."},
      {"2 bits", ArchivoBMP({.bits = 2, .pixeles = {0, 0, 0, 0}}), T::Error,
       "Profundidad de color BMP no admitida: 2 bits por pixel."},
      {"RLE4 on 8 bits", ArchivoBMP({.bits = 8, .compresion = 2}), T::Error,
       "Compresión BMP no admitida: 2 con 8 bits por pixel."},
      {"JPEG inside", ArchivoBMP({.bits = 24, .compresion = 4}), T::Error,
       "Compresión BMP no admitida: 4 con 24 bits por pixel."},
      {"RLE top-down", ArchivoBMP({.alto = -1, .bits = 8, .compresion = 1, .pixeles = {0, 1}}),
       T::Error, "Un BMP comprimido con RLE no puede tener las filas de arriba abajo."},
      {"too wide", ArchivoBMP({.ancho = 70000, .bits = 8}), T::Error,
       "Dimensiones de imagen no admitidas: 70000 x 1 pixeles."},
      {"height 0", ArchivoBMP({.alto = 0, .bits = 8}), T::Error, "Division by zero."},
      {"mask with a gap",
       ArchivoBMP({.bits = 32, .compresion = 3, .cabecera_extra = Mascaras(0xf0f000, 0xff00, 0xff),
                   .pixeles = Bytes(4, 0)}),
       T::Error, "Máscara de color BMP no válida: sus bits no son contiguos."},
  };
  for (const Rechazo& c : casos) {
    e.cajas.Olvidar();
    // The viewer is replaced for each case so that the check for nothing visible cannot be
    // affected by another case.
    VisorSinPantalla& visor = e.NuevoVisor();
    EXPECT_FALSE(CargarArchivo(c.archivo)) << c.caso;
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u) << c.caso;
    EXPECT_EQ(e.cajas.Mostradas()[0].tipo, c.tipo) << c.caso;
    EXPECT_EQ(e.cajas.Mostradas()[0].texto, c.texto) << c.caso;
    EXPECT_FALSE(visor.Visible()) << c.caso;
  }
}

TEST_F(BMP, EveryCutOfAGoodFileFailsWithOneMessage) {
  // One file each for plain rows, RLE8 and bit fields, 126, 1086 and 74 bytes long. The cuts thus
  // fall in the headers, masks, tables, row padding and the final RLE code.
  const Bytes archivos[] = {
      ArchivoBMP({.ancho = 3, .alto = 2, .bits = 4, .pixeles = {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0}}),
      ArchivoBMP({.ancho = 2, .alto = 2, .bits = 8, .compresion = 1, .pixeles = {2, 4, 0, 0, 1, 5, 0, 1}}),
      ArchivoBMP({.ancho = 1, .alto = 2, .bits = 16, .compresion = 3,
                  .cabecera_extra = Mascaras(0xf800, 0x07e0, 0x001f), .pixeles = Bytes(8, 0x55)}),
  };
  for (const Bytes& completo : archivos) {
    // Shows that the whole file loads, so the failures below come from the cut and not from the
    // file.
    ASSERT_TRUE(CargarArchivo(completo));
    // n is the number of bytes kept, from 0 for an empty file to one less than the full size.
    // Losing just the last padding byte of a row must fail too.
    for (std::size_t n = 0; n < completo.size(); ++n) {
      e.cajas.Olvidar();
      VisorSinPantalla& visor = e.NuevoVisor();
      EXPECT_FALSE(CargarArchivo(Bytes(completo.begin(), completo.begin() + static_cast<std::ptrdiff_t>(n))))
          << n << " of " << completo.size();
      EXPECT_EQ(e.cajas.Mostradas().size(), 1u) << n;
      EXPECT_FALSE(visor.Visible()) << n;
    }
  }
}

TEST_F(BMP, FailedOpenIsReportedOnce) {
  const std::string falta = dir / "falta.bmp";
  EXPECT_FALSE(EjecutarComando([&] { FormatoBMP::CargarBMP(falta); }));
  EXPECT_EQ(UnicoMensaje(), "Can't open file - " + falta);

  ASSERT_TRUE(Cargar({.pixeles = {0, 0, 0, 0}}));
  // The picture is still loaded when its file disappears. The conversion must then fail at opening
  // the source and must not have created the target.
  std::filesystem::remove(dir / "imagen.bmp");
  e.cajas.Olvidar();
  EXPECT_FALSE(Convertir(dir / "x.qim"));
  // The slash binds tighter than the plus, so the path is joined first and then appended to the
  // text.
  EXPECT_EQ(UnicoMensaje(), "Can't open file - " + dir / "imagen.bmp");
  EXPECT_FALSE(prueba::Existe(dir / "x.qim"));
}

TEST_F(BMP, OpensALowerCaseFileByItsUpperCaseName) {
  dir.Escribir("gato.bmp", ArchivoBMP({.pixeles = {6, 0, 0, 0}}));
  // On a file system that tells upper from lower case no file has this exact name, so the load has
  // to find gato.bmp by itself.
  ASSERT_TRUE(EjecutarComando([&] { FormatoBMP::CargarBMP(dir / "GATO.BMP"); }));
  EXPECT_EQ(e.visor().Indexada()->Pixel(0, 0), 6);
}

// The QIM file written: header, palette, rows top first.
struct QIMLeido {
  std::int32_t ancho = 0, alto = 0;
  Paleta paleta{};
  std::vector<Bytes> filas;
};

// Reads the layout the tests expect: 512 bytes of header, 768 of palette as red, green, blue, and
// from 1280 one byte per pixel without row padding. A shorter file gives width 0 and no rows,
// which the comparisons then reject.
QIMLeido LeerQIM(const std::string& ruta) {
  const Bytes b = prueba::LeerTodo(ruta);
  QIMLeido q;
  if (b.size() < 1280) return q;
  q.ancho = static_cast<std::int32_t>(b[6] | b[7] << 8 | b[8] << 16 | b[9] << 24);
  q.alto = static_cast<std::int32_t>(b[10] | b[11] << 8 | b[12] << 16 | b[13] << 24);
  for (std::size_t i = 0; i < 256; ++i) q.paleta[i] = {b[512 + 3 * i], b[513 + 3 * i], b[514 + 3 * i]};
  // Takes whole rows up to the end of the file, not up to the height in the header, so a missing
  // or surplus row shows in the number of rows. The test for a positive width is needed because a
  // width of 0 would never advance p.
  for (std::size_t p = 1280; p + static_cast<std::size_t>(q.ancho) <= b.size() && q.ancho > 0;
       p += static_cast<std::size_t>(q.ancho)) {
    q.filas.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(p),
                         b.begin() + static_cast<std::ptrdiff_t>(p) + q.ancho);
  }
  return q;
}

struct CasoQIM {
  const char* caso;
  DefBMP bmp;
  std::vector<Bytes> filas;  // QIM rows, top first
};

TEST_F(BMP, ConvertsEveryIndexedVariantToQIMRowsTopFirst) {
  // The padding holds values such as 0xff, 98 and 99 that must not turn up in the QIM rows.
  // Bottom-up files come out in reverse order: in the 1-bit case the first stored row, all ones,
  // is the second QIM row.
  const CasoQIM casos[] = {
      {"1 bit, width 10",
       {.ancho = 10, .alto = 2, .bits = 1, .tabla = Tabla({kBlanco, kRojo}),
        .pixeles = {0xff, 0xc0, 0, 0, 0x81, 0x40, 0xff, 0xff}},
       {{1, 0, 0, 0, 0, 0, 0, 1, 0, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}},
      {"4 bits, width 3", {.ancho = 3, .alto = 1, .bits = 4, .tabla = Bytes(64, 0), .pixeles = {0xab, 0xcd, 0, 0}},
       {{0xa, 0xb, 0xc}}},
      {"8 bits, width 6, stride 8",
       {.ancho = 6, .alto = 2, .bits = 8, .pixeles = {1, 2, 3, 4, 5, 6, 98, 99, 7, 8, 9, 10, 11, 12, 98, 99}},
       {{7, 8, 9, 10, 11, 12}, {1, 2, 3, 4, 5, 6}}},
      {"8 bits, top-down", {.ancho = 1, .alto = -2, .bits = 8, .pixeles = {1, 0, 0, 0, 2, 0, 0, 0}},
       {{1}, {2}}},
      {"RLE8", {.ancho = 2, .alto = 2, .bits = 8, .compresion = 1, .pixeles = {2, 4, 0, 0, 1, 5, 0, 1}},
       {{5, 0}, {4, 4}}},
  };
  for (const CasoQIM& c : casos) {
    ASSERT_TRUE(Cargar(c.bmp)) << c.caso;
    // The target is the same for all cases, so from the second on the conversion also has to
    // replace an existing file.
    const std::string destino = dir / "salida.qim";
    ASSERT_TRUE(Convertir(destino)) << c.caso;
    const QIMLeido q = LeerQIM(destino);
    EXPECT_EQ(q.ancho, c.bmp.ancho) << c.caso;
    EXPECT_EQ(q.alto, static_cast<std::int32_t>(c.filas.size())) << c.caso;
    EXPECT_EQ(q.filas, c.filas) << c.caso;
  }
  EXPECT_TRUE(e.cajas.Mostradas().empty());
}

TEST_F(BMP, QIMPaletteIsTheFilesTableAndTheGaugeMovesThenHides) {
  ASSERT_TRUE(Cargar({.ancho = 1, .alto = 4, .bits = 8, .colores_usados = 2, .tabla = Tabla({kAzul, kVerde}),
                      .pixeles = Bytes(16, 1)}));
  e.indicador.Olvidar();
  const std::string destino = dir / "p.qim";
  ASSERT_TRUE(Convertir(destino));
  const QIMLeido q = LeerQIM(destino);
  EXPECT_EQ(q.paleta[0], kAzul);
  EXPECT_EQ(q.paleta[1], kVerde);
  // Entries beyond the file's two are filled with black.
  EXPECT_EQ(q.paleta[2], kNegro);
  // 1280 bytes of header and palette plus 4 rows of 1 byte; the 3 padding bytes of each stored row
  // are gone.
  EXPECT_EQ(prueba::LeerTodo(destino).size(), 1284u);
  // The conversion starts with a 0, unlike a load, and then gives one value per row. The values
  // from the load were cleared before it.
  EXPECT_EQ(e.indicador.Valores(), (std::vector<std::int32_t>{0, 25, 50, 75, 100}));
  EXPECT_FALSE(e.indicador.Visible());
}

TEST_F(BMP, TrueColourToQIMKeepsEveryColourExactly) {
  struct Caso {
    const char* nombre;
    DefBMP bmp;
    std::vector<ColorRGB> colores;  // the pixels of the one row, left to right
  };
  const Caso casos[] = {
      // Blue, green, red per pixel, then padding to 4 bytes.
      {"24 bits", {.ancho = 3, .bits = 24, .pixeles = {0, 0, 255, 0, 255, 0, 10, 20, 30, 0, 0, 0}},
       {{255, 0, 0}, {0, 255, 0}, {30, 20, 10}}},
      // 5-5-5 by default: 0x7C00 red, 0x03E0 green, 0x001F blue.
      {"16 bits 5-5-5", {.ancho = 3, .bits = 16, .pixeles = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0}},
       {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}},
      // 5-6-5 through bit fields: masks F800, 07E0, 001F.
      {"16 bits 5-6-5",
       {.ancho = 2, .bits = 16, .compresion = 3,
        .cabecera_extra = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0},
        .pixeles = {0xE0, 0x07, 0x00, 0xF8}},
       {{0, 255, 0}, {255, 0, 0}}},
      // 32 bits: blue, green, red, unused byte (not alpha).
      {"32 bits", {.ancho = 2, .bits = 32, .pixeles = {1, 2, 3, 0, 4, 5, 6, 200}},
       {{3, 2, 1}, {6, 5, 4}}},
  };
  for (const Caso& c : casos) {
    ASSERT_TRUE(Cargar(c.bmp)) << c.nombre;
    e.indicador.Olvidar();
    const std::string destino = dir / "c.qim";
    ASSERT_TRUE(Convertir(destino)) << c.nombre;
    const QIMLeido q = LeerQIM(destino);
    ASSERT_EQ(q.ancho, c.bmp.ancho) << c.nombre;
    ASSERT_EQ(q.filas.size(), 1u) << c.nombre;
    for (std::size_t x = 0; x < c.colores.size(); ++x) {
      // Compares colours through the palette and not the indices, since the order in which the
      // conversion places colours in the palette is left open.
      EXPECT_EQ(q.paleta[q.filas[0][x]], c.colores[x]) << c.nombre << " x=" << x;
    }
    EXPECT_EQ(prueba::LeerTodo(destino)[14], 8) << c.nombre;  // bits per pixel
    // Once from 0 to 100, while the pixels are mapped: never back down.
    const std::vector<std::int32_t> v = e.indicador.Valores();
    // greater_equal finds a pair in which the second value is not larger than the first. Finding
    // none means that the values strictly increase, without repeats.
    EXPECT_TRUE(std::adjacent_find(v.begin(), v.end(), std::greater_equal<>()) == v.end()) << c.nombre;
    EXPECT_EQ(v.back(), 100) << c.nombre;
    EXPECT_FALSE(e.indicador.Visible()) << c.nombre;
  }
}

TEST_F(BMP, TrueColourToQIMIsTheSameFileEveryTime) {
  Bytes pixeles;
  // Blue and green alone tell the 256 pixels apart, so the colours fill a 256-entry palette
  // exactly. 16 pixels of 3 bytes make 48, a multiple of 4, so the rows need no padding.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {  // 256 colours, stored blue, green, red
      pixeles.insert(pixeles.end(), {static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16),
                                     static_cast<std::uint8_t>(x * y)});
    }
  }
  ASSERT_TRUE(Cargar({.ancho = 16, .alto = 16, .bits = 24, .pixeles = pixeles}));
  ASSERT_TRUE(Convertir(dir / "a.qim"));
  ASSERT_TRUE(Convertir(dir / "b.qim"));
  EXPECT_EQ(prueba::LeerTodo(dir / "a.qim"), prueba::LeerTodo(dir / "b.qim"));
  // Bottom-up rows: the first QIM row is the last one stored.
  const QIMLeido q = LeerQIM(dir / "a.qim");
  // This is x 15, y 15 of the loops above: blue 240, green 240 and red 15 * 15 = 225.
  EXPECT_EQ(q.paleta[q.filas[0][15]], (ColorRGB{225, 240, 240}));
}

struct CasoOS2 {
  const char* caso;
  DefBMP bmp;
  std::vector<std::vector<ColorRGB>> filas;  // the colours shown, top row first
};

// OS/2 1.x (12 bytes) and 2.x (16 and 64 bytes) headers at each depth they
// hold, drawn and converted to QIM with the same colours.
TEST_F(BMP, OS2HeadersAtEachDepthDrawAndConvertTheirColours) {
  // A 1.x header has no colour count. In the case with 3 entries the pixels start at 26 + 9 = 35,
  // and the table must end there although 8 bits allow 256 entries. The 1-bit file is 26 + 6 + 8 =
  // 40 bytes, smaller than the headers of a Windows BMP.
  const CasoOS2 casos[] = {
      {"1.x, 1 bit, width 3: a file of 40 bytes",
       {.ancho = 3, .alto = 2, .bits = 1, .info = 12, .tabla = Tabla3({kRojo, kAzul}),
        .pixeles = {0x20, 0, 0, 0, 0xc0, 0, 0, 0}},
       {{kAzul, kAzul, kRojo}, {kRojo, kRojo, kAzul}}},
      {"1.x, 4 bits, a 3-byte table of 16",
       {.ancho = 2, .alto = 1, .bits = 4, .info = 12,
        .tabla = Tabla3({kNegro, kBlanco, kRojo, kVerde, kAzul, kNegro, kNegro, kNegro, kNegro, kNegro,
                         kNegro, kNegro, kNegro, kNegro, kNegro, kNegro}),
        .pixeles = {0x42, 0, 0, 0}},
       {{kAzul, kRojo}}},
      {"1.x, 8 bits, a table of 3 before the pixels",
       {.ancho = 3, .alto = 1, .bits = 8, .info = 12, .tabla = Tabla3({kVerde, kBlanco, kRojo}),
        .pixeles = {2, 0, 1, 0}},
       {{kRojo, kVerde, kBlanco}}},
      {"1.x, 24 bits",
       {.ancho = 1, .alto = 2, .bits = 24, .info = 12, .pixeles = {255, 0, 0, 0, 0, 0, 255, 0}},
       {{kRojo}, {kAzul}}},
      {"2.x, 16 bytes, 8 bits", {.ancho = 2, .alto = 1, .bits = 8, .info = 16, .tabla = Tabla({kAzul, kVerde}),
                                 .pixeles = {1, 0, 0, 0}},
       {{kVerde, kAzul}}},
      {"2.x, 64 bytes, 4 bits",
       {.ancho = 2, .alto = 1, .bits = 4, .colores_usados = 2, .info = 64, .cabecera_extra = Bytes(24, 0),
        .tabla = Tabla({kBlanco, kRojo}), .pixeles = {0x10, 0, 0, 0}},
       {{kRojo, kBlanco}}},
  };
  for (const CasoOS2& c : casos) {
    ASSERT_TRUE(Cargar(c.bmp)) << c.caso << ": " << UnicoMensaje();
    std::vector<std::vector<ColorRGB>> mostradas;
    for (std::int32_t y = 0; y < static_cast<std::int32_t>(c.filas.size()); ++y) {
      // Up to 8 bits the viewer holds an indexed picture, above that one in full colour; each
      // helper works only with its own kind.
      if (c.bmp.bits <= 8) {
        mostradas.push_back(FilaColores(y));
      } else {
        std::vector<ColorRGB> fila;
        for (const std::uint32_t v : FilaColor(y)) {
          // Takes 0xffRRGGBB apart; the casts keep the low 8 bits, which also drops the top byte.
          fila.push_back({static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
        }
        mostradas.push_back(fila);
      }
    }
    EXPECT_EQ(mostradas, c.filas) << c.caso;

    const std::string destino = dir / "os2.qim";
    ASSERT_TRUE(Convertir(destino)) << c.caso;
    const QIMLeido q = LeerQIM(destino);
    std::vector<std::vector<ColorRGB>> convertidas;
    for (const Bytes& fila : q.filas) {
      std::vector<ColorRGB> colores;
      // Goes through the palette so that indexed and full-colour sources can be compared with the
      // same expected colours.
      for (const std::uint8_t i : fila) colores.push_back(q.paleta[i]);
      convertidas.push_back(colores);
    }
    EXPECT_EQ(convertidas, c.filas) << c.caso;
  }
}

TEST_F(BMP, OS2ListingsShowTheFieldsTheirHeaderHasAndZeroForTheRest) {
  ASSERT_TRUE(Cargar({.ancho = 3, .alto = 2, .bits = 8, .info = 12, .tabla = Tabla3({kRojo}),
                      .pixeles = Bytes(8, 0)}));
  // The offset is 26 + 3 for one table entry, and the size 29 + 8. The colour count stays 0 here,
  // unlike the 40-byte header with a stored 0, which lists the number of entries read.
  EXPECT_EQ(Listado(), (std::vector<std::string>{
                           "Tipo : 19778", "Tipo (1) : B", "Tipo (2) : M", "Tamaño : 37",
                           "Reservado 1 : 0", "Reservado 2 : 0", "Offset : 29",
                           "Bits infoheader : 12", "Ancho : 3", "Alto : 2", "Planos : 1",
                           "Bits por pixel : 8", "Compresion : 0", "Tamaño (bytes) : 0",
                           "Resoluc. horiz.: 0", "Resoluc. vertic.: 0",
                           "Indices tabla col.: 0", "Indices signific.: 0"}));
  // Five pixels of 3 bytes make 15, padded to 16. ArchivoBMP writes a resolution of 2835, but the
  // cut to a 16-byte header removes it, so the listing has to show 0.
  ASSERT_TRUE(Cargar({.ancho = 5, .alto = -1, .bits = 24, .info = 16, .pixeles = Bytes(16, 0)}));
  const std::vector<std::string> l = Listado();
  ASSERT_EQ(l.size(), 18u);
  EXPECT_EQ(l[7], "Bits infoheader : 16");
  EXPECT_EQ(l[8], "Ancho : 5");
  EXPECT_EQ(l[9], "Alto : -1");
  EXPECT_EQ(l[11], "Bits por pixel : 24");
  EXPECT_EQ(std::vector<std::string>(l.begin() + 12, l.end()),
            (std::vector<std::string>{"Compresion : 0", "Tamaño (bytes) : 0", "Resoluc. horiz.: 0",
                                      "Resoluc. vertic.: 0", "Indices tabla col.: 0", "Indices signific.: 0"}));
}

// Another file in the source's place, or the same file rewritten: the
// conversion refuses with one message and writes nothing.
TEST_F(BMP, ASourceChangedAfterTheLoadLeavesTheTargetAlone) {
  const Bytes cargado = ArchivoBMP({.ancho = 4, .alto = 2, .pixeles = Bytes(8, 0)});
  Bytes corto = cargado;
  corto.pop_back();
  const std::pair<const char*, std::function<void(const std::string&)>> casos[] = {
      {"rewritten one byte shorter", [&](const std::string&) { dir.Escribir("imagen.bmp", corto); }},
      {"replaced by a file of the same size",
       [&](const std::string& ruta) {
         // Both files have the same length and differ only in their pixels, 0 against 9, so
         // comparing sizes would not be enough to notice the exchange.
         std::filesystem::rename(dir.Escribir("otra.bmp", ArchivoBMP({.ancho = 4, .alto = 2, .pixeles = Bytes(8, 9)})),
                                 ruta);
       }},
  };
  for (const auto& [caso, cambiar] : casos) {
    // Each case starts from the original bytes again, since the one before left a changed file
    // under this name.
    const std::string ruta = dir.Escribir("imagen.bmp", cargado);
    ASSERT_TRUE(EjecutarComando([&] { FormatoBMP::CargarBMP(ruta); })) << caso;
    cambiar(ruta);
    const std::string viejo = dir.Escribir("viejo.qim", {1, 2, 3});
    e.cajas.Olvidar();
    EXPECT_FALSE(Convertir(viejo)) << caso;
    // Read before the second conversion below, which is refused as well and could add another
    // message.
    EXPECT_EQ(UnicoMensaje(), "La imagen BMP ha cambiado desde que se cargó.") << caso;
    EXPECT_EQ(prueba::LeerTodo(viejo), (Bytes{1, 2, 3})) << caso;
    // The first attempt had an existing target, which must keep its three bytes; this one has
    // none, and no empty or partial file may be left behind.
    EXPECT_FALSE(Convertir(dir / "nuevo.qim")) << caso;
    EXPECT_FALSE(prueba::Existe(dir / "nuevo.qim")) << caso;
  }
}

}  // namespace
}  // namespace imagiro
