/*
 * Builds small GIF files in memory, loads them through the command wrapper and compares the
 * pixels, palette, messages, gauge values and error number left behind. A test normally writes its
 * bytes to a temporary folder, loads them, and then may convert the loaded picture to QIM, which
 * takes its source from what the last load left in the module. That module state outlives a test,
 * so the fixture resets it on both sides. Tests that go through several files and count messages
 * clear the recorded boxes between them. Expected pixels are written by hand for short code
 * streams and come from seeded noise for long ones.
 */
#include "formats/FormatoGIF.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "comun/Ayuda.hpp"
#include "formats/FormatoQIM.hpp"
#include "formats/Formatos.hpp"
#include "formats/GIFPrueba.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
namespace gif = prueba::gif;
using Tipo = CajasSinPantalla::Tipo;

// The standard fixes the sequence of mt19937, so a seed gives the same bytes on every platform.
// Keep colores at 256 or below, or the cast to a byte would fold values together.
Bytes Azar(std::size_t n, unsigned colores, unsigned semilla) {
  std::mt19937 g(semilla);
  Bytes b(n);
  for (auto& v : b) v = static_cast<std::uint8_t>(g() % colores);
  return b;
}

Bytes Unir(std::initializer_list<Bytes> partes) {
  Bytes b;
  for (const Bytes& p : partes) gif::Anadir(b, p);
  return b;
}

// Loads and conversions report through their bool and the boxes shown. False does not mean that
// nothing was drawn: a damaged file returns false and still shows its rows.
class GIF : public ::testing::Test {
 protected:
  // Members are built before this body runs and destroyed after the destructor's body, so both
  // resets happen while the environment and the folder still exist.
  GIF() { ReiniciarModulos(); }
  ~GIF() override { ReiniciarModulos(); }

  bool Cargar(const std::string& ruta) {
    return EjecutarComando([&] { FormatoGIF::CargarGIF(ruta); });
  }
  // The name is the same each time, so a second call in one test replaces the file that the first
  // load read.
  bool CargarBytes(const Bytes& archivo) { return Cargar(dir.Escribir("a.gif", archivo)); }
  // Takes just the target: a test has to load first, and the source file must still be there,
  // unchanged, when this runs.
  bool Convertir(const std::string& destino) {
    return EjecutarComando([&] { FormatoGIF::GIFaQIM(destino); });
  }
  // The picture shown, row by row without padding.
  Bytes Pixeles() {
    // With no indexed picture the result is empty, so a comparison with expected pixels fails
    // instead of reading through null.
    const Bitmap* b = e.visor().Indexada();
    Bytes p;
    if (b == nullptr) return p;
    for (std::int32_t y = 0; y < b->Alto(); ++y) p.insert(p.end(), b->Fila(y), b->Fila(y) + b->Ancho());
    return p;
  }
  // The pixels of a QIM file written by the conversion.
  static Bytes PixelesQIM(const Bytes& qim) { return Bytes(qim.begin() + 1280, qim.end()); }

  EntornoSinPantalla e;
  prueba::CarpetaTemporal dir;
};

// A file of one image whose code stream is given whole.
Bytes ConCodigos(std::uint16_t ancho, std::uint16_t alto, std::uint8_t minimo, const Bytes& lzw,
                 std::uint8_t fondo = 0) {
  // The global table gets 1 << minimo entries, so each literal code has a colour: minimum 2 gives
  // 4, minimum 8 gives 256. The descriptor's values are width, height, left, top, interlaced and
  // local table; the empty table leaves the global one in force.
  return Unir({gif::Cabecera(ancho, alto, gif::Colores(1 << minimo), fondo),
               gif::Descriptor({ancho, alto, 0, 0, false, {}}), gif::Datos(minimo, lzw), {0x3B}});
}

TEST_F(GIF, TwoColoursUseThreeBitCodesAndTwoPaletteEntries) {
  // Clear 4, end 5, first free code 6. The run of 1s makes 6 = "11",
  // 7 = "111"; 8 is reached, so the next code is 4 bits wide.
  const Bytes lzw = gif::Codigos({{4, 3}, {1, 3}, {6, 3}, {7, 3}, {8, 4}, {0, 4}, {5, 4}});
  // The strings are 1, 2, 3 and 4 pixels long, which makes ten 1s, and the final 0 is the eleventh
  // pixel of the row. Codes 6, 7 and 8 each arrive when they are exactly the next free code.
  ASSERT_TRUE(CargarBytes(ConCodigos(11, 1, 2, lzw)));
  EXPECT_EQ(Pixeles(), (Bytes{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
  const Bitmap* b = e.visor().Indexada();
  EXPECT_EQ(b->PaletaAdjunta()[1], (ColorRGB{1, 254, 7}));
  EXPECT_EQ(b->PaletaAdjunta()[4], (ColorRGB{}));  // past the 4 entries of the table
  EXPECT_EQ(FormatoGIF::estado().ultimo_error, 0);
}

TEST_F(GIF, KwKwKCodeStandsForThePreviousStringAndItsFirstByte) {
  // 258 becomes 65 66; 259, equal to the next free code, is 66 66.
  const Bytes lzw = gif::Codigos({{256, 9}, {65, 9}, {66, 9}, {259, 9}, {257, 9}});
  // Lengths 1, 1 and 2 fill the four pixels, so no background is left to hide a string that came
  // out short.
  ASSERT_TRUE(CargarBytes(ConCodigos(4, 1, 8, lzw)));
  EXPECT_EQ(Pixeles(), (Bytes{65, 66, 66, 66}));
}

TEST_F(GIF, RoundTripsThroughTheEncoderAtEveryWidth) {
  struct Caso {
    const char* nombre;
    std::uint16_t ancho, alto;
    unsigned minimo;
    // When false, no clear is sent once the table is full, so the decoder must carry on with
    // 12-bit codes and a table that takes no more entries.
    bool limpiar_al_llenar;
  };
  // 256 noisy colours run the table up to 12 bits and past 4095 codes.
  const Caso casos[] = {
      {"2 colours", 97, 61, 2, true},   {"16 colours", 64, 64, 4, true},
      {"256 colours", 300, 200, 8, true}, {"never cleared", 300, 200, 8, false},
      {"2 colours, never cleared", 400, 300, 2, false}, {"one column", 1, 500, 8, true},
  };
  for (const Caso& c : casos) {
    // The seed is the width, so the two 300 x 200 cases hold the same noise and differ just in how
    // the full table is treated. Minimum 2 gives values 0 to 3.
    const Bytes px = Azar(std::size_t{c.ancho} * c.alto, 1u << c.minimo, c.ancho);
    // No trailer is appended to these files: once the first image has reached its end code, the
    // load must succeed without one.
    Bytes archivo = gif::Cabecera(c.ancho, c.alto, gif::Colores(1 << c.minimo));
    gif::Anadir(archivo, gif::Descriptor({c.ancho, c.alto, 0, 0, false, {}}));
    gif::Anadir(archivo, gif::Datos(static_cast<std::uint8_t>(c.minimo),
                                    gif::CodificarLZW(px, c.minimo, c.limpiar_al_llenar)));
    ASSERT_TRUE(CargarBytes(archivo)) << c.nombre;
    EXPECT_EQ(Pixeles(), px) << c.nombre;
  }
}

TEST_F(GIF, ClearCodes) {
  struct Caso {
    const char* nombre;
    Bytes lzw;
    Bytes pixeles;
    int error;
  };
  // The error number is separate from the outcome. The last case leaves 8 and the load still
  // counts as good, with the pixels that never came shown as background 0.
  const Caso casos[] = {
      {"two in a row act as one", gif::Codigos({{4, 3}, {4, 3}, {1, 3}, {0, 3}, {5, 3}}), {1, 0, 0}, 0},
      // After a clear, the width goes back to 3 bits and 6 is free again.
      {"clear resets the table",
       gif::Codigos({{4, 3}, {1, 3}, {6, 3}, {7, 3}, {4, 4}, {2, 3}, {6, 3}, {5, 3}}),
       {1, 1, 1, 1, 1, 1, 2, 2, 2}, 0},
      {"clear then end stops", gif::Codigos({{4, 3}, {1, 3}, {4, 3}, {5, 3}}), {1, 0, 0}, 8},
  };
  for (const Caso& c : casos) {
    // The row is as wide as the expected pixels, so missing ones show as background: in the first
    // case the codes give 1 and 0, and the third pixel is the fill.
    ASSERT_TRUE(CargarBytes(ConCodigos(static_cast<std::uint16_t>(c.pixeles.size()), 1, 2, c.lzw)))
        << c.nombre;
    EXPECT_EQ(Pixeles(), c.pixeles) << c.nombre;
    EXPECT_EQ(FormatoGIF::estado().ultimo_error, c.error) << c.nombre;
  }
}

TEST_F(GIF, DamagedStreamsShowTheRowsDecodedAndSaySo) {
  struct Caso {
    const char* nombre;
    Bytes archivo;
    Bytes pixeles;
    int error;
  };
  // Screen 3 x 2, background index 3; the first row decodes, then the fault.
  const auto archivo = [](const Bytes& datos) {
    // Background 3 appears in none of the coded pixels, so each 3 in an expected result marks a
    // place the decoder did not reach.
    return Unir({gif::Cabecera(3, 2, gif::Colores(4), 3), gif::Descriptor({3, 2, 0, 0, false, {}}), datos, {0x3B}});
  };
  // 16 bits: a row of 1, 2, 0, then 0 at 4 bits, the first pixel of the next row.
  const Bytes fila = gif::Codigos({{4, 3}, {1, 3}, {2, 3}, {0, 3}, {0, 4}});
  // The cut leaves all 16 bits of codes in place, so the fourth pixel still comes out before the
  // reader runs into the end of the file.
  Bytes cortado = archivo(gif::Datos(2, fila));
  cortado.resize(cortado.size() - 2);  // the end of the data and the trailer
  // The error number tells how decoding stopped, not whether the file was whole: data cut short
  // leaves 0, just as a good file does. In the first case 1, 2, 0 have filled entries 6 and 7, so
  // 8 would still be valid as the next free code, while 15 is not.
  const Caso casos[] = {
      // Free code after 1, 2, 0 is 8; 9 is above it.
      {"code above the next free code",
       archivo(gif::Datos(2, gif::Codigos({{4, 3}, {1, 3}, {2, 3}, {0, 3}, {15, 4}, {5, 4}}))),
       {1, 2, 0, 3, 3, 3}, 8},
      {"zero-length sub-block before the end code",
       archivo(Unir({{2}, gif::Subbloques(fila)})), {1, 2, 0, 0, 3, 3}, 5},
      {"minimum code size 12", archivo(gif::Datos(12, fila)), {3, 3, 3, 3, 3, 3}, 7},
      {"file cut inside the data", cortado, {1, 2, 0, 0, 3, 3}, 0},
      {"file cut before the code size", Unir({gif::Cabecera(3, 2, gif::Colores(4), 3),
                                              gif::Descriptor({3, 2, 0, 0, false, {}})}),
       {3, 3, 3, 3, 3, 3}, 1},
  };
  for (const Caso& c : casos) {
    // Boxes add up and a viewer stays visible, so without these two calls a later case could pass
    // or fail on what an earlier one left.
    e.cajas.Olvidar();
    e.NuevoVisor();
    const std::string ruta = dir.Escribir("a.gif", c.archivo);
    const std::string mensaje = "El fichero GIF está dañado y solo se ha podido leer una parte - " + ruta;
    // The command counts as failed although a picture is on view; the box has the information
    // type, not the warning type used for a file that can't be opened.
    EXPECT_FALSE(Cargar(ruta)) << c.nombre;
    EXPECT_EQ(Pixeles(), c.pixeles) << c.nombre;
    EXPECT_EQ(FormatoGIF::estado().ultimo_error, c.error) << c.nombre;
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u) << c.nombre;
    EXPECT_EQ(e.cajas.Mostradas()[0].tipo, Tipo::Informacion) << c.nombre;
    EXPECT_EQ(e.cajas.Mostradas()[0].texto, mensaje) << c.nombre;
    EXPECT_TRUE(e.visor().Visible()) << c.nombre;
    EXPECT_FALSE(e.indicador.Visible()) << c.nombre;

    // Converting it writes nothing and says the same.
    e.cajas.Olvidar();
    // A damaged picture can be looked at but not converted, and the refusal must come without
    // leaving an empty or partial target.
    EXPECT_FALSE(Convertir(dir / "c.qim")) << c.nombre;
    EXPECT_FALSE(prueba::Existe(dir / "c.qim")) << c.nombre;
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u) << c.nombre;
    EXPECT_EQ(e.cajas.Mostradas()[0].texto, mensaje) << c.nombre;
  }
}

TEST_F(GIF, DamagedFileWithALocalTableShowsTheGlobalBackground) {
  // Background index 1: (1, 254, 7) in the global table. The local table of
  // 2 entries lacks that colour, so it is added past them; without a global
  // table the background is black, found at local entry 1.
  const std::vector<ColorRGB> local = {{50, 50, 50}, {0, 0, 0}};
  // Clear 8, then two pixels; 15 is above the next free code, 11.
  const Bytes lzw = gif::Codigos({{8, 4}, {0, 4}, {0, 4}, {15, 4}});
  // Minimum 3 puts clear at 8, end at 9 and the first free code at 10. The second 0 fills entry
  // 10, so two pixels, the whole first row, are decoded before 15 stops the stream.
  for (bool global : {true, false}) {
    Bytes archivo = gif::Cabecera(2, 2, global ? gif::Colores(4) : std::vector<ColorRGB>{}, 1);
    gif::Anadir(archivo, Unir({gif::Descriptor({2, 2, 0, 0, false, local}), gif::Datos(3, lzw), {0x3B}}));
    EXPECT_FALSE(CargarBytes(archivo)) << global;
    const Bitmap* b = e.visor().Indexada();
    ASSERT_NE(b, nullptr) << global;
    // The background index belongs to the global table, while pixels are looked up in the local
    // one. Writing index 1 straight into the empty row would show black instead of (1, 254, 7).
    const ColorRGB fondo = global ? ColorRGB{1, 254, 7} : ColorRGB{};
    EXPECT_EQ(b->PaletaAdjunta()[b->Pixel(0, 0)], local[0]) << global;
    EXPECT_EQ(b->PaletaAdjunta()[b->Pixel(0, 1)], fondo) << global;
    EXPECT_EQ(b->PaletaAdjunta()[b->Pixel(1, 1)], fondo) << global;
    // With the global table the colour goes to entry 2, the first past the local pair. Without it,
    // black already sits at local entry 1 and no entry is added.
    EXPECT_EQ(b->Pixel(0, 1), global ? 2 : 1) << global;
  }
}

TEST_F(GIF, FileEndingBeforeTheEndCodeShowsTheRowsDecoded) {
  const Bytes px = Azar(1600, 256, 1);
  Bytes archivo = gif::ArchivoGIF(40, 40, px, 8);
  // The kept half also carries the header and the palette, so fewer than half of the pixels
  // survive.
  archivo.resize(archivo.size() / 2);
  EXPECT_FALSE(CargarBytes(archivo));
  ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
  EXPECT_EQ(e.cajas.Mostradas()[0].texto,
            "El fichero GIF está dañado y solo se ha podido leer una parte - " + dir / "a.gif");
  ASSERT_TRUE(e.visor().Visible());
  const Bytes visto = Pixeles();
  ASSERT_EQ(visto.size(), px.size());
  // Ten rows of 40 are compared, a quarter of the picture, which leaves room for the point where
  // the cut falls.
  EXPECT_EQ(Bytes(visto.begin(), visto.begin() + 400), Bytes(px.begin(), px.begin() + 400));
}

TEST_F(GIF, EveryCutOfAGoodFileEndsWithOneMessageOrAPicture) {
  // A global table, a comment, a local table and interlaced data follow one another, so the cuts
  // fall inside each kind of block as well as between them.
  const Bytes bueno = Unir({gif::Cabecera(5, 4, gif::Colores(4)), gif::Extension(0xFE, {'h', 'o', 'l', 'a'}),
                            gif::Descriptor({5, 4, 0, 0, true, gif::Colores(8)}),
                            gif::Datos(3, gif::CodificarLZW(Azar(20, 8, 3), 3), 4), {0x3B}});
  // Starts with an empty file and stops one byte short of the whole, where just the trailer is
  // gone.
  for (std::size_t n = 0; n < bueno.size(); ++n) {
    e.cajas.Olvidar();
    VisorSinPantalla& visor = e.NuevoVisor();
    const bool bien = CargarBytes(Bytes(bueno.begin(), bueno.begin() + static_cast<std::ptrdiff_t>(n)));
    EXPECT_EQ(e.cajas.Mostradas().size(), bien ? 0u : 1u) << n;
    const bool danada = !bien && e.cajas.Mostradas()[0].texto.starts_with("El fichero GIF está dañado");
    // Three endings are allowed: a picture and no box, a damaged picture with its box, or a box
    // alone when the cut comes too early for a picture.
    EXPECT_EQ(visor.Visible(), bien || danada) << n;
  }
}

TEST_F(GIF, InterlacedRowsLandInDisplayOrder) {
  // The passes of an interlaced GIF start at rows 0, 4, 2 and 1. Small heights leave some of them
  // empty: row 4 first exists at height 5, and the first pass gets its second row, row 8, at
  // height 9.
  for (int alto : {1, 2, 3, 4, 5, 8, 9, 17}) {
    Bytes px;
    // Each row carries its own number twice, as y and 100 + y, so a row that lands in the wrong
    // place can't match.
    for (int y = 0; y < alto; ++y) px.insert(px.end(), {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(100 + y)});
    ASSERT_TRUE(CargarBytes(gif::ArchivoGIF(2, static_cast<std::uint16_t>(alto), px, 8, true))) << alto;
    EXPECT_EQ(Pixeles(), px) << alto;
  }
  // Height 3 stores rows 0, 2, 1: the second row of the stream is row 2.
  EXPECT_EQ(gif::OrdenEntrelazado(3), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(gif::OrdenEntrelazado(4), (std::vector<int>{0, 2, 1, 3}));

  // A plain image after an interlaced one fills its rows in order.
  const Bytes px = Azar(2 * 9, 256, 5);
  ASSERT_TRUE(CargarBytes(gif::ArchivoGIF(2, 9, px, 8, false)));
  EXPECT_EQ(Pixeles(), px);
}

TEST_F(GIF, LocalTableIsThePaletteAndExtensionsAreSkipped) {
  const Bytes px = Azar(12, 16, 9);
  const Bytes gce{0x01, 0x00, 0x00, 0x05};  // graphic control: transparent index 5
  // The graphic control block must have no effect: pixels of index 5 keep that number instead of
  // being left as background.
  const Bytes archivo = Unir({
      gif::Cabecera(4, 3, gif::Colores(256)),
      gif::Extension(0xF9, gce),
      gif::Extension(0xFE, Bytes(600, 'x')),                           // comment of 3 sub-blocks
      gif::Extension(0xFF, {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'}),
      gif::Extension(0x01, Bytes(13, 0)),                              // plain text
      gif::Descriptor({4, 3, 0, 0, false, {{9, 8, 7}, {6, 5, 4}, {3, 2, 1}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2},
                                           {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}, {7, 7, 7}, {8, 8, 8},
                                           {9, 9, 9}, {10, 10, 10}, {11, 11, 11}, {12, 12, 12}}}),
      gif::Datos(4, gif::CodificarLZW(px, 4)),
      {0x3B}});
  ASSERT_TRUE(CargarBytes(archivo));
  EXPECT_EQ(Pixeles(), px);
  const Paleta& p = e.visor().Indexada()->PaletaAdjunta();
  // The global table has (0, 255, 0) here, so this value can only have come from the local one.
  EXPECT_EQ(p[0], (ColorRGB{9, 8, 7}));
  EXPECT_EQ(p[15], (ColorRGB{12, 12, 12}));
  // The global table is not used: past the local table only the background
  // colour is added (global entry 0), the rest stay black.
  EXPECT_EQ(p[16], (ColorRGB{0, 255, 0}));
  EXPECT_EQ(p[17], (ColorRGB{}));
}

TEST_F(GIF, ThePictureIsTheLogicalScreen) {
  // Screen 4 x 3, background 7; a 2 x 2 image at (1, 1) is drawn at (0, 0).
  Bytes archivo = Unir({gif::Cabecera(4, 3, gif::Colores(8), 7), gif::Descriptor({2, 2, 1, 1, false, {}}),
                        gif::Datos(3, gif::CodificarLZW({1, 2, 3, 4}, 3)), {0x3B}});
  ASSERT_TRUE(CargarBytes(archivo));
  // Read as rows of four: 1 2 7 7, then 3 4 7 7, then a row of background. The image's offset of
  // (1, 1) leaves no mark.
  EXPECT_EQ(Pixeles(), (Bytes{1, 2, 7, 7, 3, 4, 7, 7, 7, 7, 7, 7}));
  EXPECT_EQ(e.visor().AnchoImagen(), 4);
  // The viewer's outer size differs from its picture's: 39 x 38 here around 4 x 3.
  EXPECT_EQ(e.visor().Ancho(), 39);
  EXPECT_EQ(e.visor().Alto(), 38);
  ASSERT_TRUE(Convertir(dir / "p.qim"));
  EXPECT_EQ(PixelesQIM(prueba::LeerTodo(dir / "p.qim")), Pixeles());

  // An image larger than its 2 x 2 screen is cut at the screen's edges.
  const Bytes px = Azar(5 * 3, 8, 2);
  archivo = Unir({gif::Cabecera(2, 2, gif::Colores(8)), gif::Descriptor({5, 3, 0, 0, false, {}}),
                  gif::Datos(3, gif::CodificarLZW(px, 3)), {0x3B}});
  ASSERT_TRUE(CargarBytes(archivo));
  // Source rows are 5 pixels long, so the second screen row starts at px[5]. The last three pixels
  // of each row and the whole third row are decoded and dropped.
  EXPECT_EQ(Pixeles(), (Bytes{px[0], px[1], px[5], px[6]}));
  ASSERT_TRUE(Convertir(dir / "g.qim"));
  EXPECT_EQ(PixelesQIM(prueba::LeerTodo(dir / "g.qim")), Pixeles());

}

TEST_F(GIF, AScreenWithoutAnImageIsSaidAndNotShown) {
  // What sets these apart from damaged files is that no image descriptor was reached. A file cut
  // right after its descriptor is shown as background with the damage message. The third one
  // announces 3 bytes in its sub-block and holds one.
  const Bytes casos[] = {
      Unir({gif::Cabecera(2, 1, gif::Colores(8), 5), {0x3B}}),     // the trailer
      gif::Cabecera(2, 1, gif::Colores(8), 5),                       // the end of the file
      Unir({gif::Cabecera(2, 1, gif::Colores(8), 5), {0x21, 0xFE, 3, 'a'}}),  // inside an extension
  };
  for (const Bytes& archivo : casos) {
    e.cajas.Olvidar();
    VisorSinPantalla& visor = e.NuevoVisor();
    EXPECT_FALSE(CargarBytes(archivo));
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
    EXPECT_EQ(e.cajas.Mostradas()[0].tipo, Tipo::Informacion);
    EXPECT_EQ(e.cajas.Mostradas()[0].texto, "El fichero GIF no contiene ninguna imagen - " + dir / "a.gif");
    EXPECT_FALSE(visor.Visible());
  }
  // The failed loads must not leave a source that a conversion would accept.
  EXPECT_FALSE(Convertir(dir / "v.qim"));
  EXPECT_FALSE(prueba::Existe(dir / "v.qim"));
}

TEST_F(GIF, GaugeRoundsHalvesToEven) {
  ASSERT_TRUE(CargarBytes(gif::ArchivoGIF(1, 3, {0, 1, 2}, 2)));
  // One value per row: 33.3 goes down to 33 and 66.7 up to 67.
  EXPECT_EQ(e.indicador.Valores(), (std::vector<std::int32_t>{33, 67, 100}));
  EXPECT_FALSE(e.indicador.Visible());

  // 512 rows; the stream stops after row 64, where 64 x 100/512 = 12.5.
  e.indicador.Olvidar();
  // The running percentage is kept outside the recorded list, so both are cleared before the
  // second load.
  porciento().Reiniciar();
  Bytes lzw;
  {
    gif::Empaquetador p;
    p.Poner(256, 9);
    // The first code after a clear adds no entry, so 64 codes fill 258 to 320. The next free code,
    // 321, is below 512 and the width stays at 9 bits throughout.
    for (int i = 0; i < 64; ++i) p.Poner(1, 9);  // 64 codes: entries 258.. grow the table to 321
    // A clear followed by the end code stops the image early without counting as damage, so the
    // load succeeds with 448 rows of background.
    p.Poner(256, 9);
    p.Poner(257, 9);
    lzw = p.Terminar();
  }
  ASSERT_TRUE(CargarBytes(ConCodigos(1, 512, 8, lzw)));
  const auto& v = e.indicador.Valores();
  ASSERT_GE(v.size(), 2u);
  // 12.5 must become 12; rounding halves up would give 13. The closing 100 comes after it even
  // though the rows stopped at 64.
  EXPECT_EQ(v[v.size() - 2], 12);
  EXPECT_EQ(v.back(), 100);
}

TEST_F(GIF, ScreenHeightZeroIsADivisionByZero) {
  // The file does have an image, so it doesn't get the message for an empty screen; the zero
  // height ends the command with this text as its one box.
  EXPECT_FALSE(CargarBytes(gif::ArchivoGIF(3, 0, {}, 2)));
  ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
  EXPECT_EQ(e.cajas.Mostradas()[0].texto, "Division by zero.");
}

TEST_F(GIF, NameWithoutADotIsOpenedWithGif) {
  dir.Escribir("dibujo.gif", gif::ArchivoGIF(2, 1, {1, 0}, 2));
  ASSERT_TRUE(Cargar(dir / "dibujo"));
  EXPECT_EQ(Pixeles(), (Bytes{1, 0}));
  // The name is kept as it was given, without the added extension, so by itself it is not the path
  // of the file that was opened.
  EXPECT_EQ(FormatoGIF::estado().NombreFuente, dir / "dibujo");
  EXPECT_EQ(e.visor().Titulo(), MayusculasAscii(dir / "dibujo"));
}

TEST_F(GIF, TheWholePathIsKept) {
  // A path of more than 255 characters: folders of 200 and 100 letters.
  const std::filesystem::path carpeta = dir.Ruta() / std::string(200, 'c') / std::string(100, 'd');
  std::filesystem::create_directories(carpeta);
  const std::string largo = (carpeta / "dibujo.gif").string();
  ASSERT_GT(largo.size(), 300u);
  {
    // The inner block closes the stream, which flushes the bytes to disk before the load opens the
    // file.
    std::ofstream f(largo, std::ios::binary);
    const Bytes b = gif::ArchivoGIF(2, 1, {1, 0}, 2);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  ASSERT_TRUE(Cargar(largo));
  EXPECT_EQ(FormatoGIF::estado().NombreFuente, largo);
  EXPECT_EQ(e.visor().Titulo(), MayusculasAscii(largo));
  // The conversion finds its source again from the last load, so a path shortened on the way would
  // fail here even if the load had worked.
  ASSERT_TRUE(Convertir(dir / "l.qim"));
  EXPECT_EQ(PixelesQIM(prueba::LeerTodo(dir / "l.qim")), (Bytes{1, 0}));
}

TEST_F(GIF, OpenAndSignatureFailuresShowOneMessage) {
  EXPECT_FALSE(Cargar(dir / "falta.gif"));
  ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
  EXPECT_EQ(e.cajas.Mostradas()[0].tipo, Tipo::Advertencia);
  EXPECT_EQ(e.cajas.Mostradas()[0].texto, "Can't open file - " + dir / "falta.gif");
  // The number 1 is not unique to this failure: a file that ends right after its descriptor leaves
  // it too.
  EXPECT_EQ(FormatoGIF::estado().ultimo_error, 1);

  // Files too short to hold a signature get the same answer as a wrong one, not a read error.
  for (const Bytes& malo : {Bytes{'G', 'I', 'X', '8', '9', 'a', 0, 0}, Bytes{'G'}, Bytes{}}) {
    e.cajas.Olvidar();
    EXPECT_FALSE(CargarBytes(malo));
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
    EXPECT_EQ(e.cajas.Mostradas()[0].tipo, Tipo::Informacion);
    EXPECT_EQ(e.cajas.Mostradas()[0].texto, "No es un GIF.");
    EXPECT_FALSE(e.visor().Visible());
  }
}

TEST_F(GIF, ListingHasNineLines) {
  // The seven numbers are all different, so two swapped fields would show. The width 300 doesn't
  // fit in one byte, so both bytes of that field have to be read.
  Bytes archivo = Unir({gif::Cabecera(300, 200, gif::Colores(4), 3, "87a"), gif::Descriptor({2, 1, 10, 20, false, {}}),
                        gif::Datos(2, gif::CodificarLZW({1, 2}, 2)), {0x3B}});
  ASSERT_TRUE(CargarBytes(archivo));
  FormatoGIF::InfoGIF();
  EXPECT_EQ(e.info.Lineas(), (std::vector<std::string>{
                                 "Tipo : GIF", "Versión : 87a", "Posición izda.de la imagen : 10",
                                 "Posición superior de la imagen : 20", "Ancho de la imagen : 2",
                                 "Alto de la imagen : 1", "Ancho de la pantalla : 300",
                                 "Alto de la pantalla : 200", "Indice del color de fondo : 3"}));
}

TEST_F(GIF, ConvertsA320By200ImageTo65280Bytes) {
  const Bytes px = Azar(320 * 200, 256, 320);
  ASSERT_TRUE(CargarBytes(gif::ArchivoGIF(320, 200, px, 8)));
  // The load has already recorded values up to 100; if they stayed, the last check would pass
  // without the conversion moving the gauge.
  e.indicador.Olvidar();
  porciento().Reiniciar();
  ASSERT_TRUE(Convertir(dir / "gato.qim"));
  const Bytes qim = prueba::LeerTodo(dir / "gato.qim");
  // 1280 bytes of header and palette plus one byte for each of the 320 x 200 pixels.
  ASSERT_EQ(qim.size(), 1280u + 64000u);
  Paleta p{};
  const auto colores = gif::Colores(256);
  std::copy(colores.begin(), colores.end(), p.begin());
  const auto inicio = Bytes(qim.begin(), qim.begin() + 1280);
  const auto esperado = codec::qim::CabeceraYPaleta(320, 200, 8, p);
  EXPECT_EQ(inicio, Bytes(esperado.begin(), esperado.end()));
  EXPECT_EQ(PixelesQIM(qim), px);
  // The palette shared by the program must hold the picture's colours once the conversion is done.
  EXPECT_EQ(PaletaActual.tabla, p);
  EXPECT_FALSE(e.indicador.Visible());
  EXPECT_EQ(e.indicador.Valores().back(), 100);
}

TEST_F(GIF, ConversionRefusesASourceReplacedSinceTheLoad) {
  // Another picture of the same size and header renamed into its place.
  const std::string ruta = dir.Escribir("a.gif", gif::ArchivoGIF(2, 2, {1, 2, 3, 0}, 2));
  ASSERT_TRUE(Cargar(ruta));
  // The argument is evaluated first, so b.gif is on disk before the rename, which replaces a.gif.
  // The new file is valid and just as long, so checking its size or its header would not reveal
  // the change.
  std::filesystem::rename(dir.Escribir("b.gif", gif::ArchivoGIF(2, 2, {3, 2, 1, 0}, 2)), ruta);
  EXPECT_FALSE(Convertir(dir / "a.qim"));
  ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
  EXPECT_EQ(e.cajas.Mostradas()[0].texto, "La imagen GIF ha cambiado desde que se cargó.");
  EXPECT_FALSE(prueba::Existe(dir / "a.qim"));
  EXPECT_FALSE(e.indicador.Visible());
}

TEST_F(GIF, ConversionTakesBitsFromTheCodeSizeAndRowsInDisplayOrder) {
  const Bytes px = Azar(3 * 4, 16, 4);
  // The global table has 2 entries and the local one 16, so a bit count taken from the global
  // table could not come out as 4.
  Bytes archivo = gif::Cabecera(3, 4, gif::Colores(2));
  gif::Anadir(archivo, gif::Descriptor({3, 4, 0, 0, true, gif::Colores(16)}));
  // The rows are stored in interlaced order here, so the conversion has to put them back in place
  // just as the load does.
  gif::Anadir(archivo, gif::Datos(4, gif::CodificarLZW(gif::FilasEntrelazadas(px, 3, 4), 4)));
  ASSERT_TRUE(CargarBytes(archivo));
  ASSERT_TRUE(Convertir(dir / "e.qim"));
  const Bytes qim = prueba::LeerTodo(dir / "e.qim");
  EXPECT_EQ(qim[14], 4);
  EXPECT_EQ(PixelesQIM(qim), px);
  // The palette starts at byte 512 with three bytes per entry, so 256 entries end at 1280, where
  // the pixels begin. The red of entry i is i in these test colours, and past the 16 local entries
  // it is 0.
  EXPECT_EQ(qim[512 + 3 * 15], 15);  // entry 15 of the local table
  EXPECT_EQ(qim[512 + 3 * 16], 0);
}

TEST_F(GIF, FailedConversionLeavesNoTargetAndTheNextLoadDraws) {
  const std::string ruta = dir.Escribir("a.gif", gif::ArchivoGIF(40, 40, Azar(1600, 256, 8), 8));
  ASSERT_TRUE(Cargar(ruta));
  Bytes corto = prueba::LeerTodo(ruta);
  corto.resize(corto.size() / 2);
  // The source is cut after a good load, so the fault appears while converting, not while loading.
  dir.Escribir("a.gif", corto);
  EXPECT_FALSE(Convertir(dir / "x.qim"));
  EXPECT_FALSE(prueba::Existe(dir / "x.qim"));

  // A conversion that stops midway must not leave decoder state behind: the next load has to draw
  // its picture as if nothing had happened.
  e.NuevoVisor();
  ASSERT_TRUE(CargarBytes(gif::ArchivoGIF(2, 1, {1, 2}, 2)));
  EXPECT_EQ(Pixeles(), (Bytes{1, 2}));
}

}  // namespace
}  // namespace imagiro
