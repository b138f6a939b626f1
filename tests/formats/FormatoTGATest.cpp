/*
 * Checks the TGA loader and its conversion to QIM by building small files byte by byte, running
 * them through the real commands and comparing the result. A test joins a header, an optional
 * colour map and pixel bytes, and the fixture writes them to a temporary folder and loads them.
 * What comes back is read from the headless environment: the picture in the viewer, the message
 * boxes and the progress indicator. The conversion takes no source path, so it works on whatever
 * was loaded last, and a load has to come first. Later loads in a test reuse the environment,
 * which is why the helpers clear the viewer and the boxes before they run.
 */
#include "formats/FormatoTGA.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "comun/Ayuda.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
using Tipo = CajasSinPantalla::Tipo;

// An 18-byte header; the identification field, map and pixels follow it.
Bytes Cabecera(std::uint8_t tipo, std::uint16_t ancho, std::uint16_t alto, std::uint8_t bits,
               std::uint8_t descriptor, std::uint8_t tipo_paleta = 0, std::uint16_t primero = 0,
               std::uint16_t long_paleta = 0, std::uint8_t bits_paleta = 0) {
  // The vector starts zeroed, so the bytes not set here stay 0: byte 0, the length of the
  // identification field, and bytes 8 to 11, the origin. With length 0 the map, or the pixels if
  // there is no map, begin right at byte 18, where the callers append them.
  Bytes b(18);
  b[1] = tipo_paleta;
  b[2] = tipo;
  prueba::PonerLE16(b, 3, primero);
  prueba::PonerLE16(b, 5, long_paleta);
  b[7] = bits_paleta;
  prueba::PonerLE16(b, 12, ancho);
  prueba::PonerLE16(b, 14, alto);
  b[16] = bits;
  b[17] = descriptor;
  return b;
}

// The left side is taken by value and extended, so a chain such as header + map + pixels builds up
// one buffer and leaves the named operands untouched.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A 256-entry map of 24 bits where entry i is (i, 255 - i, 7), stored
// blue, green, red.
Bytes Mapa256() {
  Bytes m;
  // Entry 6 is stored as 7, 249, 6 and must be read back as red 6, green 249, blue 7. The three
  // components follow different rules, so a swapped channel shows up in a comparison.
  for (int i = 0; i < 256; ++i) m = m + Bytes{7, static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i)};
  return m;
}

// Bit 5 of the descriptor. When it is clear, as in kAbajo, the first stored row is the bottom one.
constexpr std::uint8_t kArriba = 0x20;  // descriptor: first stored row on top
constexpr std::uint8_t kAbajo = 0x00;

// The format functions are called without an object, so what a load leaves for a later command
// lives outside the fixture. Resetting the modules on both sides of each test keeps one test's
// image from reaching the next.
class TGA : public ::testing::Test {
 protected:
  // Members are built before this body runs and destroyed after the destructor's body, so both
  // resets happen while the environment exists.
  TGA() { ReiniciarModulos(); }
  ~TGA() override { ReiniciarModulos(); }

  // Gives each load a fresh viewer and an empty list of boxes, so a check made afterwards cannot
  // be met by the load before it. The name a.tga is reused, so every call replaces the previous
  // source. The result is false when the command ends in an error.
  bool Cargar(const Bytes& archivo) {
    e.NuevoVisor();
    e.cajas.Olvidar();
    return EjecutarComando([&] { FormatoTGA::CargarTGA(dir.Escribir("a.tga", archivo)); });
  }
  // Forgets the boxes of the load first, so that UnicoMensaje() afterwards speaks of the
  // conversion alone.
  bool Convertir(const std::string& destino) {
    e.cajas.Olvidar();
    return EjecutarComando([&] { FormatoTGA::TGAaQIM(destino); });
  }
  // The rows of the picture shown, as palette indices.
  std::vector<Bytes> Indices() {
    std::vector<Bytes> filas;
    const Bitmap* b = e.visor().Indexada();
    // No indexed picture gives an empty list, which then fails the comparison instead of
    // dereferencing null.
    if (b == nullptr) return filas;
    for (std::int32_t y = 0; y < b->Alto(); ++y) filas.emplace_back(b->Fila(y), b->Fila(y) + b->Ancho());
    return filas;
  }
  // The true colour counterpart of Indices(). Each value is 0xffRRGGBB, so the stored bytes 1, 2,
  // 3 (blue, green, red) appear as 0xff030201.
  std::vector<std::vector<std::uint32_t>> Colores() {
    std::vector<std::vector<std::uint32_t>> filas;
    const ImagenColor* c = e.visor().Color();
    if (c == nullptr) return filas;
    for (std::int32_t y = 0; y < c->Alto(); ++y) filas.emplace_back(c->Fila(y), c->Fila(y) + c->Ancho());
    return filas;
  }
  std::string UnicoMensaje() {
    // Any count other than one yields a text such as "(2 boxes)", which matches no expected
    // message. Comparing the text therefore checks the number of boxes as well.
    if (e.cajas.Mostradas().size() != 1) return "(" + std::to_string(e.cajas.Mostradas().size()) + " boxes)";
    return e.cajas.Mostradas()[0].texto;
  }

  EntornoSinPantalla e;
  prueba::CarpetaTemporal dir;
};

TEST_F(TGA, ListsTheTwelveFieldsSignedAndUnsigned) {
  const Bytes archivo = {
      3,           // identification field length
      1,           // colour map type
      0,           // image type: no image data
      0xFF, 0xFF,  // first entry index: 65535, listed -1
      0x2C, 0x01,  // map length 300
      24,          // entry size
      0xFF, 0xFF,  // x origin: -1
      0x00, 0x80,  // y origin: -32768
      0xFF, 0xFF,  // width 65535
      0x02, 0x00,  // height 2
      8,           // pixel depth
      0x28,        // descriptor
  };
  // The file ends with the header although it announces a map of 300 entries and a huge width.
  // Type 0 lets the load succeed anyway, so the extreme field values can be listed.
  ASSERT_TRUE(Cargar(archivo));
  FormatoTGA::InfoTGA();
  // The same bytes FF FF are listed as -1 for the first index and the x origin but as 65535 for
  // the width. 2C 01 is 0x012C, or 300, and the descriptor 0x28 is 40.
  EXPECT_EQ(e.info.Lineas(),
            (std::vector<std::string>{"Long. info. adic.: 3", "Paleta de color : 1", "Tipo de imagen : 0",
                                      "Indice 1 paleta : -1", "Elem. paleta : 300", "Bits elem. paleta : 24",
                                      "Origen X : -1", "Origen Y : -32768", "Ancho : 65535", "Alto : 2",
                                      "Bits por pixels : 8", "Varios campos : 40"}));
}

TEST_F(TGA, IdentificationFieldMovesTheMapAndThePixels) {
  Bytes archivo = {
      5,           // identification field length: the map starts at 23
      1,           // colour map type
      1,           // colour-mapped
      0, 0,        // first entry index
      16, 0,       // 16 entries
      24,          // of 24 bits: 48 bytes, pixels at 71
      0, 0, 0, 0,  // origin
      2, 0, 1, 0,  // 2 x 1
      8,           // pixel depth
      kArriba,     // descriptor
      'h', 'o', 'l', 'a', '!',  // identification field
      10, 20, 30,               // entry 0: blue 10, green 20, red 30
  };
  // 18 + 5 + 48 = 71. The resize fills entries 1 to 15 with zeros, so the pixels appended next
  // land exactly where the map ends.
  archivo.resize(71);
  archivo[23 + 3 * 15] = 99;  // entry 15, blue
  archivo = archivo + Bytes{15, 0};
  ASSERT_TRUE(Cargar(archivo)) << UnicoMensaje();
  EXPECT_EQ(Indices(), (std::vector<Bytes>{{15, 0}}));
  const Paleta& p = e.visor().Indexada()->PaletaAdjunta();
  EXPECT_EQ(p[0], (ColorRGB{30, 20, 10}));
  EXPECT_EQ(p[15], (ColorRGB{0, 0, 99}));
  EXPECT_TRUE(e.visor().Visible());
  EXPECT_EQ(e.visor().Ancho(), 37);
  EXPECT_TRUE(e.cajas.Mostradas().empty());
}

TEST_F(TGA, MapEntriesOfEachSize) {
  // Five-bit components are stretched to eight bits. The bytes 41 55 form 0x5541, whose fields are
  // 21, 10 and 1; 21 * 255 / 31 = 172.7 gives 173, 10 gives 82 and 1 gives 8.
  struct Caso {
    std::uint8_t bits;
    Bytes entrada;
    ColorRGB color;
  };
  const Caso casos[] = {
      {15, {0x00, 0x7C}, {255, 0, 0}},     // red 31
      {16, {0xE0, 0x83}, {0, 255, 0}},     // green 31, attribute bit set
      {16, {0x1F, 0x00}, {0, 0, 255}},     // blue 31
      {16, {0x41, 0x55}, {173, 82, 8}},    // 21, 10, 1: rounded to the nearest
      {24, {10, 20, 30}, {30, 20, 10}},    // blue, green, red
      {32, {10, 20, 30, 0}, {30, 20, 10}}, // alpha ignored
  };
  for (const Caso& c : casos) {
    // The pixel follows the single entry, so the entry's size in bytes matters too. A 15-bit entry
    // takes two bytes; counting it as one would read 0x7C as the pixel.
    const Bytes archivo = Cabecera(1, 1, 1, 8, kArriba, 1, 0, 1, c.bits) + c.entrada + Bytes{0};
    ASSERT_TRUE(Cargar(archivo)) << int{c.bits} << UnicoMensaje();
    EXPECT_EQ(e.visor().Indexada()->PaletaAdjunta()[0], c.color) << int{c.bits};
  }
}

TEST_F(TGA, FirstEntryIndexPlacesTheMapAndOnlyItsEntriesMayBeUsed) {
  const Bytes mapa = {1, 2, 3, 4, 5, 6};  // two entries: palette 16 and 17
  ASSERT_TRUE(Cargar(Cabecera(1, 2, 1, 8, kArriba, 1, 16, 2, 24) + mapa + Bytes{17, 16}));
  EXPECT_EQ(Indices(), (std::vector<Bytes>{{17, 16}}));
  const Paleta& p = e.visor().Indexada()->PaletaAdjunta();
  EXPECT_EQ(p[16], (ColorRGB{3, 2, 1}));
  EXPECT_EQ(p[17], (ColorRGB{6, 5, 4}));
  // Entries below the first index keep the default colour, because the file says nothing about
  // them.
  EXPECT_EQ(p[0], (ColorRGB{}));

  // Same map, but the second pixel is 0, outside the defined 16 and 17. The load must fail rather
  // than draw it with the default colour.
  EXPECT_FALSE(Cargar(Cabecera(1, 2, 1, 8, kArriba, 1, 16, 2, 24) + mapa + Bytes{16, 0}));
  EXPECT_EQ(UnicoMensaje(), "La imagen TGA usa el color 0, que su paleta no define.");
  EXPECT_FALSE(e.visor().Visible());
}

TEST_F(TGA, MapsOfAnyLengthAndRowsOfAnyWidth) {
  // 300 entries from index 250: 250..255 are kept, the rest skipped; the
  // pixels start after all 900 bytes of the map.
  Bytes mapa(900);
  mapa[0] = 9;          // entry 0 -> palette 250, blue 9
  mapa[5 * 3 + 2] = 8;  // entry 5 -> palette 255, red 8
  // Its index, 250 + 6, does not fit a 256-colour palette. If the pixels were read right after the
  // six entries that are kept, this 77 would be the first of them and the row comparison would
  // fail.
  mapa[6 * 3] = 77;     // entry 6 would be 256
  const std::uint16_t ancho = 1500;
  Bytes pixeles(ancho, 250);
  // A different last pixel shows that the row was read through to its end.
  pixeles[ancho - 1] = 255;
  ASSERT_TRUE(Cargar(Cabecera(1, ancho, 1, 8, kArriba, 1, 250, 300, 24) + mapa + pixeles)) << UnicoMensaje();
  EXPECT_EQ(Indices()[0], pixeles);
  const Paleta& p = e.visor().Indexada()->PaletaAdjunta();
  EXPECT_EQ(p[250], (ColorRGB{0, 0, 9}));
  EXPECT_EQ(p[255], (ColorRGB{8, 0, 0}));
}

TEST_F(TGA, RowOrderFollowsTheDescriptor) {
  struct Caso {
    std::uint8_t descriptor;
    std::vector<Bytes> filas;
  };
  const Caso casos[] = {
      {0x20, {{1, 2, 3}, {4, 5, 6}}},  // top first
      {0x00, {{4, 5, 6}, {1, 2, 3}}},  // bottom first, the usual
      {0x30, {{3, 2, 1}, {6, 5, 4}}},  // top first, right to left
      {0x10, {{6, 5, 4}, {3, 2, 1}}},  // bottom first, right to left
  };
  for (const Caso& c : casos) {
    // Grey images need no map, so the indices shown are the stored bytes and just their placement
    // varies.
    ASSERT_TRUE(Cargar(Cabecera(3, 3, 2, 8, c.descriptor) + Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Indices(), c.filas) << int{c.descriptor};
  }
  // The same for true colour.
  const Bytes azul = {255, 0, 0}, rojo = {0, 0, 255};
  // With 0x10 the first stored pixel goes to the bottom right corner. Blue is stored first and the
  // other three are red, so blue must be the last pixel of the last row.
  ASSERT_TRUE(Cargar(Cabecera(2, 2, 2, 24, 0x10) + azul + rojo + rojo + rojo));
  EXPECT_EQ(Colores(), (std::vector<std::vector<std::uint32_t>>{{0xffff0000u, 0xffff0000u},
                                                                 {0xffff0000u, 0xff0000ffu}}));
}

TEST_F(TGA, RunLengthPacketsMayCrossRowsAndAreClippedToTheImage) {
  // In a packet's first byte the top bit marks a run and the low seven bits hold the count less
  // one: 0x83 is a run of 4 and 0x01 two raw pixels. Those fill the six pixels of the image, so
  // the last packet must add nothing.
  const Bytes paquetes = {
      0x83, 7,        // run of 4: row 0 and the first pixel of row 1
      0x01, 8, 9,     // raw packet of 2
      0xFF, 1,        // run of 128 past the end of the image
  };
  ASSERT_TRUE(Cargar(Cabecera(11, 3, 2, 8, kArriba) + paquetes));
  EXPECT_EQ(Indices(), (std::vector<Bytes>{{7, 7, 7}, {7, 8, 9}}));

  // A raw packet split between rows, colour-mapped.
  const Bytes crudo = {0x04, 1, 2, 3, 4, 5, 0x80, 6};
  ASSERT_TRUE(Cargar(Cabecera(9, 3, 2, 8, kAbajo, 1, 0, 256, 24) + Mapa256() + crudo));
  EXPECT_EQ(Indices(), (std::vector<Bytes>{{4, 5, 6}, {1, 2, 3}}));
  EXPECT_EQ(e.visor().Indexada()->PaletaAdjunta()[6], (ColorRGB{6, 249, 7}));

  // True colour, 24 and 32 bits.
  ASSERT_TRUE(Cargar(Cabecera(10, 2, 2, 24, kArriba) + Bytes{0x82, 1, 2, 3, 0x00, 4, 5, 6}));
  EXPECT_EQ(Colores(), (std::vector<std::vector<std::uint32_t>>{{0xff030201u, 0xff030201u},
                                                                 {0xff030201u, 0xff060504u}}));
  // The fourth byte of each pixel is 0, yet the colours come out with 0xff on top: the stored
  // alpha does not reach the picture.
  ASSERT_TRUE(Cargar(Cabecera(10, 3, 1, 32, kArriba) + Bytes{0x81, 1, 2, 3, 0, 0x00, 4, 5, 6, 0}));
  EXPECT_EQ(Colores(), (std::vector<std::vector<std::uint32_t>>{{0xff030201u, 0xff030201u, 0xff060504u}}));
}

TEST_F(TGA, EachImageTypeTakesItsPath) {
  // 0: the console line, nothing drawn, and the load ends well.
  ASSERT_TRUE(Cargar(Cabecera(0, 5, 5, 8, kArriba)));
  ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
  EXPECT_EQ(e.cajas.Mostradas()[0].tipo, Tipo::Consola);
  EXPECT_EQ(e.cajas.Mostradas()[0].texto, "No hay datos de imagen");
  EXPECT_FALSE(e.visor().Visible());

  // 2: true colour, 16 bits.
  ASSERT_TRUE(Cargar(Cabecera(2, 1, 1, 16, kArriba) + Bytes{0x00, 0x7C}));
  EXPECT_EQ(Colores(), (std::vector<std::vector<std::uint32_t>>{{0xffff0000u}}));
  EXPECT_TRUE(e.visor().Visible());

  // 3 and 11: grey, drawn with the grey ramp.
  ASSERT_TRUE(Cargar(Cabecera(3, 1, 1, 8, kArriba) + Bytes{200}));
  EXPECT_EQ(Indices(), (std::vector<Bytes>{{200}}));
  EXPECT_EQ(e.visor().Indexada()->PaletaAdjunta()[200], (ColorRGB{200, 200, 200}));

  // 1 with no colour map: the grey ramp too.
  ASSERT_TRUE(Cargar(Cabecera(1, 1, 1, 8, kArriba) + Bytes{90}));
  EXPECT_EQ(e.visor().Indexada()->PaletaAdjunta()[90], (ColorRGB{90, 90, 90}));
}

TEST_F(TGA, WhatIsNotReadEndsWithOneClearMessage) {
  struct Caso {
    const char* caso;
    Bytes archivo;
    std::string mensaje;
  };
  // The cut files are short by a little: the map needs 2 * 3 = 6 bytes and has 4, the pixels need
  // 2 * 2 * 3 = 12 and have 11. The 65535 x 65535 file also stops after its header, but must be
  // refused for its size, not for reaching the end of the file.
  const Caso casos[] = {
      {"unknown type", Cabecera(32, 1, 1, 8, kArriba) + Bytes{0}, "Tipo de imagen TGA no admitido: 32."},
      {"16-bit indices", Cabecera(1, 1, 1, 16, kArriba, 1, 0, 1, 24) + Bytes{1, 2, 3, 0, 0},
       "Imagen TGA con paleta de 16 bits por pixel: solo se leen las de 8 bits."},
      {"16-bit grey", Cabecera(3, 1, 1, 16, kArriba) + Bytes{0, 0},
       "Imagen TGA en grises de 16 bits por pixel: solo se leen las de 8 bits."},
      {"8-bit colour", Cabecera(2, 1, 1, 8, kArriba) + Bytes{0},
       "Imagen TGA en color verdadero de 8 bits por pixel: solo se leen las de 15, 16, 24 y 32 bits."},
      {"8-bit map entries", Cabecera(1, 1, 1, 8, kArriba, 1, 0, 1, 8) + Bytes{0, 0},
       "Paleta TGA con entradas de 8 bits: solo se leen las de 15, 16, 24 y 32 bits."},
      {"empty file", {}, "Read beyond end of file."},
      {"map cut", Cabecera(1, 1, 1, 8, kArriba, 1, 0, 2, 24) + Bytes{1, 2, 3, 4}, "Read beyond end of file."},
      {"pixels cut", Cabecera(2, 2, 2, 24, kArriba) + Bytes(11), "Read beyond end of file."},
      {"65535 x 65535", Cabecera(10, 65535, 65535, 24, kArriba),
       "Dimensiones de imagen no admitidas: 65535 x 65535 pixeles."},
      {"height 0", Cabecera(3, 4, 0, 8, kArriba), "Division by zero."},
  };
  for (const Caso& c : casos) {
    EXPECT_FALSE(Cargar(c.archivo)) << c.caso;
    EXPECT_EQ(UnicoMensaje(), c.mensaje) << c.caso;
    // The comparison above does not stop the test when it fails, so this guards the access to the
    // first box.
    ASSERT_FALSE(e.cajas.Mostradas().empty());
    EXPECT_EQ(e.cajas.Mostradas()[0].tipo, Tipo::Error) << c.caso;
    EXPECT_FALSE(e.visor().Visible()) << c.caso;
    EXPECT_FALSE(e.indicador.Visible()) << c.caso;
  }
}

TEST_F(TGA, EveryShortenedFileFailsCleanly) {
  // The packets hold 6 + 3 + 3 = 12 pixels, exactly 4 x 3, and those of the next file 2 + 2 + 2 =
  // 6 for 3 x 2. With nothing to spare, losing even the last byte must make the load fail.
  const Bytes rle = Cabecera(9, 4, 3, 8, kAbajo, 1, 0, 256, 24) + Mapa256() +
                    Bytes{0x85, 1, 0x02, 2, 3, 4, 0x82, 5};
  const Bytes color = Cabecera(10, 3, 2, 24, kArriba) + Bytes{0x81, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9, 0x81, 1, 1, 1};
  for (const Bytes& completo : {rle, color}) {
    // The whole file has to load first; otherwise the failures below could have a cause other than
    // the missing bytes.
    ASSERT_TRUE(Cargar(completo)) << UnicoMensaje();
    // The cuts run from an empty file to one byte short, so they fall inside the header, the map,
    // a packet's value and between packets.
    for (std::size_t n = 0; n < completo.size(); ++n) {
      const Bytes corto(completo.begin(), completo.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_FALSE(Cargar(corto)) << n;
      EXPECT_EQ(UnicoMensaje(), "Read beyond end of file.") << n;
    }
  }
}

TEST_F(TGA, FailedOpenShowsOneWarning) {
  const std::string falta = dir / "falta.tga";
  // Calls the loader directly because Cargar() would create the file it loads.
  EXPECT_FALSE(EjecutarComando([&] { FormatoTGA::CargarTGA(falta); }));
  ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
  EXPECT_EQ(e.cajas.Mostradas()[0].tipo, Tipo::Advertencia);
  EXPECT_EQ(e.cajas.Mostradas()[0].texto, "Can't open file - " + falta);
}

TEST_F(TGA, ToQIMWritesHeaderPaletteAndRowsTopFirst) {
  // 4 x 2, bottom row stored first, 256-entry map: pixels from byte 786.
  const Bytes tga = Cabecera(1, 4, 2, 8, kAbajo, 1, 0, 256, 24) + Mapa256() + Bytes{5, 6, 7, 8, 1, 2, 3, 4};
  ASSERT_EQ(tga.size(), 786u + 8u);
  ASSERT_TRUE(Cargar(tga));
  // Drops the values recorded up to here, so that the list checked below belongs to the
  // conversion.
  e.indicador.Olvidar();
  ASSERT_TRUE(Convertir(dir / "a.qim")) << UnicoMensaje();
  const Bytes qim = prueba::LeerTodo(dir / "a.qim");
  // A 512-byte header, 256 palette entries of 3 bytes and one byte per pixel.
  ASSERT_EQ(qim.size(), 512u + 768u + 8u);
  Paleta p{};
  // The expected palette is written out again in red, green, blue order instead of being derived
  // from Mapa256(), whose bytes are in the opposite order.
  for (int i = 0; i < 256; ++i) p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7};
  EXPECT_EQ(qim, prueba::ArchivoQIM(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, p));
  EXPECT_EQ(e.indicador.Valores(), (std::vector<std::int32_t>{0, 50, 100}));
  EXPECT_FALSE(e.indicador.Visible());
}

TEST_F(TGA, ToQIMOfGreyAndRunLengthImages) {
  ASSERT_TRUE(Cargar(Cabecera(11, 3, 1, 8, kArriba) + Bytes{0x81, 9, 0x00, 200}));
  ASSERT_TRUE(Convertir(dir / "g.qim")) << UnicoMensaje();
  // The source has no map, so the QIM must carry the grey ramp that the picture was drawn with.
  Paleta gris{};
  for (int i = 0; i < 256; ++i) gris[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)};
  EXPECT_EQ(prueba::LeerTodo(dir / "g.qim"), prueba::ArchivoQIM(3, 1, {9, 9, 200}, gris));
}

TEST_F(TGA, ToQIMWritesNothingForWhatItDoesNotConvert) {
  struct Caso {
    const char* caso;
    Bytes archivo;
    Tipo tipo;
    std::string mensaje;
  };
  const Caso casos[] = {
      {"type 0", Cabecera(0, 4, 2, 8, kArriba), Tipo::Consola, "No hay datos de imagen"},
  };
  for (const Caso& c : casos) {
    // Loading type 0 ends well; it is the conversion that must return false, with the same notice
    // and no file.
    ASSERT_TRUE(Cargar(c.archivo)) << c.caso;
    EXPECT_FALSE(Convertir(dir / "n.qim")) << c.caso;
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u) << c.caso;
    EXPECT_EQ(e.cajas.Mostradas()[0].tipo, c.tipo) << c.caso;
    EXPECT_EQ(e.cajas.Mostradas()[0].texto, c.mensaje) << c.caso;
    EXPECT_FALSE(prueba::Existe(dir / "n.qim")) << c.caso;
    EXPECT_FALSE(e.indicador.Visible()) << c.caso;
  }
}

TEST_F(TGA, ToQIMOfTrueColourKeepsEveryColourExactly) {
  struct Caso {
    const char* caso;
    Bytes archivo;
    std::vector<ColorRGB> colores;  // the pixels of the one row, left to right
  };
  const Caso casos[] = {
      // Blue, green, red per pixel.
      {"type 2, 24 bits", Cabecera(2, 2, 1, 24, kArriba) + Bytes{1, 2, 3, 4, 5, 6}, {{3, 2, 1}, {6, 5, 4}}},
      // 5-5-5 little-endian: 0x7C00 red, 0x001F blue.
      {"type 2, 16 bits", Cabecera(2, 2, 1, 16, kArriba) + Bytes{0x00, 0x7C, 0x1F, 0x00},
       {{255, 0, 0}, {0, 0, 255}}},
      // A run of two pixels, then a raw one; the alpha bytes are ignored.
      {"type 10, 32 bits with alpha",
       Cabecera(10, 3, 1, 32, kArriba) + Bytes{0x81, 10, 20, 30, 0, 0x00, 40, 50, 60, 128},
       {{30, 20, 10}, {30, 20, 10}, {60, 50, 40}}},
  };
  for (const Caso& c : casos) {
    ASSERT_TRUE(Cargar(c.archivo)) << c.caso;
    e.indicador.Olvidar();
    ASSERT_TRUE(Convertir(dir / "t.qim")) << c.caso << ": " << UnicoMensaje();
    const Bytes qim = prueba::LeerTodo(dir / "t.qim");
    ASSERT_EQ(qim.size(), 1280u + c.colores.size()) << c.caso;
    EXPECT_EQ(qim[14], 8) << c.caso;
    for (std::size_t x = 0; x < c.colores.size(); ++x) {
      // The order of the palette is left open: each pixel's index is followed to its entry, and
      // the colour found there is what must match.
      const std::size_t i = qim[1280 + x];
      EXPECT_EQ((ColorRGB{qim[512 + 3 * i], qim[513 + 3 * i], qim[514 + 3 * i]}), c.colores[x]) << c.caso;
    }
    // Once from 0 to 100, while the pixels are mapped.
    EXPECT_EQ(e.indicador.Valores(), (std::vector<std::int32_t>{0, 100})) << c.caso;
    EXPECT_FALSE(e.indicador.Visible()) << c.caso;
  }
}

// Another file in the source's place, or the same file rewritten: the
// conversion refuses with one message and writes nothing.
TEST_F(TGA, ToQIMOfAFileChangedSinceTheLoadLeavesTheTargetAlone) {
  const Bytes cargado = Cabecera(3, 2, 2, 8, kArriba) + Bytes{1, 2, 3, 4};
  // Each action receives the path of the loaded file and changes what is stored there before the
  // conversion runs.
  const std::pair<const char*, std::function<void(const std::string&)>> casos[] = {
      {"rewritten one byte shorter",
       [&](const std::string&) { dir.Escribir("c.tga", Cabecera(3, 2, 2, 8, kArriba) + Bytes{1, 2, 3}); }},
      {"replaced by a file of the same size",
       [&](const std::string& ruta) {
         // Both files are 22 bytes long, so the size alone cannot reveal the change.
         std::filesystem::rename(dir.Escribir("otra.tga", Cabecera(3, 2, 2, 8, kArriba) + Bytes{9, 9, 9, 9}), ruta);
       }},
  };
  for (const auto& [caso, cambiar] : casos) {
    // Written anew for each case, since the previous one altered it. The load below bypasses
    // Cargar() because the test needs to know the path in order to change it.
    const std::string ruta = dir.Escribir("c.tga", cargado);
    ASSERT_TRUE(EjecutarComando([&] { FormatoTGA::CargarTGA(ruta); })) << caso;
    cambiar(ruta);
    // An existing target with known bytes shows whether a refused conversion truncates or
    // overwrites it; nuevo.qim below covers a target that does not exist yet.
    dir.Escribir("viejo.qim", {1, 2, 3});
    EXPECT_FALSE(Convertir(dir / "viejo.qim")) << caso;
    EXPECT_EQ(UnicoMensaje(), "La imagen TGA ha cambiado desde que se cargó.") << caso;
    EXPECT_EQ(prueba::LeerTodo(dir / "viejo.qim"), (Bytes{1, 2, 3})) << caso;
    EXPECT_FALSE(Convertir(dir / "nuevo.qim")) << caso;
    EXPECT_FALSE(prueba::Existe(dir / "nuevo.qim")) << caso;
  }
}

}  // namespace
}  // namespace imagiro
