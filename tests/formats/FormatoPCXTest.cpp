/*
 * Builds PCX files byte by byte in a temporary folder, loads and converts them with no screen, and
 * checks the pixels, palettes, messages, gauge values and QIM bytes that result. Cabecera makes
 * the 128-byte header, ArchivoPCX adds the encoded lines and an optional palette, and the fixture
 * PCX runs the commands on the file. The module state and the current palette are global, so the
 * fixture resets them around each test. A conversion takes its source from the last load, so
 * Cargar has to come before Convertir. The last tests read published sample files and are skipped
 * where the test data folder is absent.
 */
#include "formats/FormatoPCX.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <optional>

#include "comun/Ayuda.hpp"
#include "formats/FormatoQIM.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
using Tipo = CajasSinPantalla::Tipo;

// The header fields the tests vary; the rest stay zero.
struct Cabecera {
  // With these defaults the file is one that the loader accepts: manufacturer 10 and encoding 1
  // are the values the header check asks for.
  std::uint8_t fabricante = 10;
  std::uint8_t version = 5;
  std::uint8_t codificacion = 1;
  std::uint8_t bits = 8;
  // The bounds are inclusive and signed: the width is xmax − xmin + 1, so four zeros mean a
  // picture of 1 × 1 and an xmax of 9 means 10 pixels.
  std::int16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  std::uint8_t planos = 1;
  // Counts one plane, not the whole scan line: a line holds planos × bytes_linea decoded bytes.
  std::uint16_t bytes_linea = 1;

  // The vector starts as 128 zeros, so a field not set here reads as 0. Scan lines begin right
  // after it, at byte 128.
  Bytes Datos() const {
    Bytes b(128);
    b[0] = fabricante;                                   // Manufacturer
    b[1] = version;                                      // Version
    b[2] = codificacion;                                 // Encoding
    b[3] = bits;                                         // BitsPerPixel
    // The cast keeps the bit pattern, so −1 is stored as FF FF and must be read back as a signed
    // number.
    prueba::PonerLE16(b, 4, static_cast<std::uint16_t>(xmin));
    prueba::PonerLE16(b, 6, static_cast<std::uint16_t>(ymin));
    prueba::PonerLE16(b, 8, static_cast<std::uint16_t>(xmax));
    prueba::PonerLE16(b, 10, static_cast<std::uint16_t>(ymax));
    b[65] = planos;                                      // NPlanes
    prueba::PonerLE16(b, 66, bytes_linea);               // BytesPerLine
    return b;
  }
};

// Header, encoded scan lines and, when `marca` is given, that byte and the
// 768 bytes of `paleta`.
Bytes ArchivoPCX(const Cabecera& c, const Bytes& lineas, std::optional<std::uint8_t> marca = {},
                 const Paleta& paleta = {}) {
  // The lines are copied as given: the caller has already encoded them, and a value from 192 up
  // must carry its run byte.
  Bytes b = c.Datos();
  b.insert(b.end(), lineas.begin(), lineas.end());
  // The marker stands just before the palette, so together they make the last 769 bytes of the
  // file. Without a marker `paleta` is ignored and the file ends with its lines.
  if (marca) {
    b.push_back(*marca);
    for (const ColorRGB& color : paleta) b.insert(b.end(), {color.r, color.g, color.b});
  }
  return b;
}

// A 256-colour header for ancho × alto, bytes per line = ancho.
Cabecera De256(std::int16_t ancho, std::int16_t alto, std::uint8_t version = 5) {
  // xmin and ymin stay 0, so the last column is ancho − 1. With the default version 5 the loader
  // also wants the palette at the end; tests that write none pass version 3.
  Cabecera c;
  c.version = version;
  c.xmax = static_cast<std::int16_t>(ancho - 1);
  c.ymax = static_cast<std::int16_t>(alto - 1);
  c.bytes_linea = static_cast<std::uint16_t>(ancho);
  return c;
}

// Each byte on its own: as itself, or as a run of one from 192 up.
Bytes Literales(const Bytes& valores) {
  // A byte with its two top bits set is a run whose low six bits are the count. So 5 is written as
  // 05, but 200 as C1 C8, because C8 alone would read as a run of 8.
  Bytes b;
  for (std::uint8_t v : valores) {
    if (v >= 0xC0) b.push_back(0xC1);
    b.push_back(v);
  }
  return b;
}

// Red equals the index, so no two entries are alike and a palette read from the wrong offset shows
// up. Entry 40, for example, is (40, 215, 24), as 40 × 7 = 280 wraps to 24.
Paleta PaletaDePrueba() {
  Paleta p{};
  for (std::size_t i = 0; i < p.size(); ++i) {
    p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
            static_cast<std::uint8_t>(i * 7)};
  }
  // The formula would give (255, 0, 249) here; white makes the last entry, the one at the very end
  // of the file, easy to recognise.
  p[255] = {255, 255, 255};
  return p;
}

// Copies Ancho() bytes, one per pixel, so whatever a row may hold beyond its width does not enter
// the comparison.
Bytes Fila(const Bitmap& b, std::int32_t y) {
  return Bytes(b.Fila(y), b.Fila(y) + b.Ancho());
}

// Gives the tests a windowless environment, a temporary folder and short forms of the PCX
// commands. The commands work on the global FormatoPCX::estado(), which the tests also read
// directly.
class PCX : public ::testing::Test {
 protected:
  // Resetting both before and after keeps a loaded source or palette from leaking between tests,
  // whatever ran earlier in the same process.
  PCX() { ReiniciarModulos(); }
  ~PCX() override { ReiniciarModulos(); }

  // A new viewer comes first, so that what e.visor() shows afterwards belongs to this load and not
  // to an earlier one. The result is false when the load fails; the message is then in e.cajas.
  bool Cargar(const std::string& ruta) {
    e.NuevoVisor();
    return EjecutarComando([&] { FormatoPCX::CargarPCX(ruta); });
  }
  // Takes just the target: the source is the file that the last Cargar left in the module state.
  bool Convertir(const std::string& destino) {
    return EjecutarComando([&] { FormatoPCX::PCXaQIM(destino); });
  }
  // The lines come from the header last read, even that of a refused file.
  std::vector<std::string> Listado() {
    FormatoPCX::InfoPCX();
    return e.info.Lineas();
  }
  // Opens the file and reads its header, ready for LeerLineaPCX.
  void Abrir(const std::string& ruta) {
    // Sets up by hand the source that LeerCabeceraPCX reads from, so that lines can be decoded one
    // at a time without drawing. The function returns void because ASSERT_NE needs it.
    FormatoPCX::estado().NombreFuente = ruta;
    FormatoPCX::estado().fuente.Asignar(ruta);
    FormatoPCX::estado().fuente.Abrir();
    ASSERT_NE(FormatoPCX::LeerCabeceraPCX(), FormatoPCX::Disposicion::Rechazada);
  }
  // Each call decodes the next scan line, so the order of calls matters. The bytes are copied out
  // of the decoder; n must not exceed the length of a decoded line.
  Bytes Linea(std::size_t n) {
    FormatoPCX::LeerLineaPCX();
    const std::uint8_t* l = FormatoPCX::estado().decodificador->Linea();
    return Bytes(l, l + n);
  }
  // For indexed pictures after a successful load: a true-colour picture has no Indexada(), and the
  // pointer is not checked here.
  const Bitmap& Dibujo() { return *e.visor().Indexada(); }

  EntornoSinPantalla e;
  prueba::CarpetaTemporal dir;
};

// Planes come before bits: {10, 1, 4, 1} is four planes of one bit, while {10, 1, 1, 4} is one
// plane of four bits.
struct CasoCabecera {
  std::uint8_t fabricante, codificacion, planos, bits;
  const char* mensaje;  // null: drawn
};

// Each case is a 1 × 1 picture that differs in manufacturer, encoding, planes or bits, so a
// refusal can only come from those four fields.
TEST_F(PCX, HeaderCheckDecidesTheLayout) {
  const char* kNoValido = "This is not a valid PCX image file.";
  const char* kFormato = "PCX file is in wrong format - It must be a CGA, EGA, VGA, or MCGA image";
  // Indexed (1, 2, 4 or 8 bits in one plane, 1 bit in 2 to 4 planes) and
  // true colour (3 or 4 planes of 8 bits) are drawn; the rest refused.
  const CasoCabecera casos[] = {
      {10, 1, 1, 8, nullptr},   {10, 1, 4, 1, nullptr},   {10, 1, 1, 4, nullptr},
      {10, 1, 3, 8, nullptr},   {10, 1, 4, 8, nullptr},   {10, 1, 1, 1, nullptr},
      {10, 1, 1, 2, nullptr},   {10, 1, 2, 1, nullptr},   {10, 1, 3, 1, nullptr},
      {10, 1, 2, 8, kFormato},  {10, 1, 4, 2, kFormato},  {10, 1, 2, 2, kFormato},
      {10, 1, 5, 1, kFormato},  {10, 1, 1, 3, kFormato},  {10, 1, 1, 24, kFormato},
      {10, 1, 4, 4, kFormato},  {10, 0, 1, 8, kNoValido}, {11, 1, 1, 8, kNoValido},
      {0, 1, 4, 1, kNoValido},
  };
  for (const CasoCabecera& c : casos) {
    Cabecera cab;
    cab.fabricante = c.fabricante;
    cab.codificacion = c.codificacion;
    cab.planos = c.planos;
    cab.bits = c.bits;
    // Version 3 has no palette at the end; with version 5 the case of one 8-bit plane would fail
    // for lack of it.
    cab.version = 3;
    cab.bytes_linea = 1;
    // Drops the boxes of earlier cases, so that the count of one below is about this file.
    e.cajas.Olvidar();
    // One zero byte per plane is the whole line. The parentheses matter: braces would make a list
    // of two bytes, not c.planos zeros.
    const std::string ruta = dir.Escribir("c.pcx", ArchivoPCX(cab, Bytes(c.planos, 0)));
    const std::string caso = std::to_string(c.fabricante) + "/" + std::to_string(c.codificacion) +
                             "/" + std::to_string(c.planos) + "/" + std::to_string(c.bits);
    EXPECT_EQ(Cargar(ruta), c.mensaje == nullptr) << caso;
    EXPECT_EQ(e.visor().Visible(), c.mensaje == nullptr) << caso;
    if (c.mensaje != nullptr) {
      ASSERT_EQ(e.cajas.Mostradas().size(), 1u) << caso;
      EXPECT_EQ(e.cajas.Mostradas()[0].tipo, Tipo::Advertencia) << caso;
      EXPECT_EQ(e.cajas.Mostradas()[0].texto, c.mensaje) << caso;
      // A refusal must also let go of the file, not just show its message.
      EXPECT_FALSE(FormatoPCX::estado().fuente.Abierto()) << caso;
      // The rejected header is what the listing shows.
      EXPECT_EQ(Listado()[11], "Planos : " + std::to_string(c.planos)) << caso;
    } else {
      EXPECT_TRUE(e.cajas.Mostradas().empty()) << caso;
    }
  }
}

TEST_F(PCX, EndPaletteIsTakenOnlyFromVersion5WithTheMarker) {
  // A palette unlike the file's and unlike an all-zero one, so that keeping the current palette
  // can be told from clearing it.
  const Paleta previa = [] {
    Paleta p{};
    p[3] = {1, 2, 3};
    return p;
  }();
  const Paleta del_archivo = PaletaDePrueba();
  struct Caso {
    const char* caso;
    std::uint8_t version;
    std::uint8_t marca;
    bool tomada;
  };
  // The second and third cases each change one condition of the first, so both the version and the
  // marker are shown to be needed.
  const Caso casos[] = {
      {"version 5, marker 12", 5, 12, true},
      {"version 5, marker 11", 5, 11, false},
      {"version 3, marker 12", 3, 12, false},
  };
  for (const Caso& c : casos) {
    // Set again for each case, because the case that takes the file's palette replaces the global
    // one.
    PaletaActual.tabla = previa;
    // Two pixels 3 and 255; the lines start at byte 128 in every case.
    const Bytes archivo = ArchivoPCX(De256(2, 1, c.version), {3, 0xC1, 255}, c.marca, del_archivo);
    ASSERT_TRUE(Cargar(dir.Escribir("p.pcx", archivo))) << c.caso;
    const Paleta& esperada = c.tomada ? del_archivo : previa;
    // The global palette and the copy attached to the picture must agree, whether the palette was
    // taken or kept.
    EXPECT_EQ(PaletaActual.tabla, esperada) << c.caso;
    EXPECT_EQ(Dibujo().PaletaAdjunta(), esperada) << c.caso;
    EXPECT_EQ(Fila(Dibujo(), 0), (Bytes{3, 255})) << c.caso;
  }
  EXPECT_EQ(del_archivo[255], (ColorRGB{255, 255, 255}));
}

// A run may be longer than what is left of its line; the rest belongs to the next one.
TEST_F(PCX, RunsCrossIntoTheNextLine) {
  Cabecera c = De256(10, 2, 3);
  // Line 1: 8 literals, then a run of 5 sevens (2 in this line, 3 carried);
  // line 2: its own 7 bytes after the carried ones.
  Bytes datos = {1, 2, 3, 4, 5, 6, 7, 8, 0xC5, 0x07};
  for (std::uint8_t v = 20; v < 27; ++v) datos.push_back(v);
  const std::string ruta = dir.Escribir("x.pcx", ArchivoPCX(c, datos));
  Abrir(ruta);
  EXPECT_EQ(Linea(10), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 7, 7}));
  // Of the run of 5, two sevens went into bytes 8 and 9 of this line, so 3 are left over.
  EXPECT_EQ(FormatoPCX::estado().decodificador->Arrastre(), 3);
  EXPECT_EQ(Linea(10), (Bytes{7, 7, 7, 20, 21, 22, 23, 24, 25, 26}));
  EXPECT_EQ(FormatoPCX::estado().decodificador->Arrastre(), 0);

  // Drawing and converting give the same rows.
  ASSERT_TRUE(Cargar(ruta));
  EXPECT_EQ(Fila(Dibujo(), 1), (Bytes{7, 7, 7, 20, 21, 22, 23, 24, 25, 26}));
  ASSERT_TRUE(Convertir(dir / "x.qim"));
  const Bytes qim = prueba::LeerTodo(dir / "x.qim");
  // In the QIM file the pixels start at byte 1280: 1280 + 2 rows of 10 = 1300, and the second row
  // begins at 1290.
  ASSERT_EQ(qim.size(), 1300u);
  EXPECT_EQ(Bytes(qim.begin() + 1290, qim.end()), Fila(Dibujo(), 1));
}

TEST_F(PCX, RunOfZeroAndLiteralsAbove191) {
  // C0 55 stores nothing; C1 C8 is the single value 200; C3 FF three 255s.
  const std::string ruta =
      dir.Escribir("r.pcx", ArchivoPCX(De256(6, 1, 3), {9, 0xC0, 0x55, 0xC1, 0xC8, 0x05, 0xC3, 0xFF}));
  Abrir(ruta);
  // The counts add up to the width, 1 + 0 + 1 + 1 + 3 = 6, so nothing is carried. If C0 stored its
  // value, an 0x55 would stand after the 9.
  EXPECT_EQ(Linea(6), (Bytes{9, 200, 5, 255, 255, 255}));
  EXPECT_EQ(FormatoPCX::estado().decodificador->Arrastre(), 0);
}

TEST_F(PCX, PaddingBytesOfALineAreNeitherShownNorConverted) {
  // 10 is a line with no padding; 12 adds two bytes after the 10 pixels. Both must give the same
  // picture.
  for (std::uint16_t bytes_linea : std::initializer_list<std::uint16_t>{10, 12}) {
    Cabecera c = De256(10, 3, 3);
    c.bytes_linea = bytes_linea;
    Bytes datos;
    for (int y = 0; y < 3; ++y) {
      // The values tell row and column. Reading the 12-byte lines as if they had 10 would start
      // row 2 at byte 20, which is column 8 of row 1 and holds 18 instead of 20. All values stay
      // below 192, so they need no run byte.
      for (int x = 0; x < bytes_linea; ++x) datos.push_back(static_cast<std::uint8_t>(10 * y + x));
    }
    ASSERT_TRUE(Cargar(dir.Escribir("b.pcx", ArchivoPCX(c, datos)))) << bytes_linea;
    EXPECT_EQ(Dibujo().Ancho(), 10);
    EXPECT_EQ(Fila(Dibujo(), 2), (Bytes{20, 21, 22, 23, 24, 25, 26, 27, 28, 29})) << bytes_linea;

    ASSERT_TRUE(Convertir(dir / "b.qim")) << bytes_linea;
    const Bytes qim = prueba::LeerTodo(dir / "b.qim");
    // The rows are packed at the picture's width, 3 × 10 bytes, whatever the source's line length.
    ASSERT_EQ(qim.size(), 1280u + 30u) << bytes_linea;
    EXPECT_EQ(qim[6], 10);   // width
    EXPECT_EQ(qim[10], 3);   // height
    EXPECT_EQ(qim[14], 8);   // bits per pixel
    for (std::int32_t y = 0; y < 3; ++y) {
      EXPECT_EQ(Bytes(qim.begin() + 1280 + 10 * y, qim.begin() + 1290 + 10 * y), Fila(Dibujo(), y));
    }
  }
}

TEST_F(PCX, SixteenColoursAreDrawnAndConvertedFromTheirPlanes) {
  Cabecera c;
  // No palette follows the lines although the version is 5: this layout takes its colours from the
  // header, so the load does not look for one.
  c.version = 5;
  c.planos = 4;
  c.bits = 1;
  c.xmax = 9;  // 10 pixels
  c.bytes_linea = 2;
  Bytes cab = c.Datos();
  for (std::uint8_t i = 0; i < 16; ++i) {
    // The Colormap is 16 entries of 3 bytes from byte 16, so it ends at byte 63, just before the
    // Reserved field.
    cab[16 + 3 * i] = static_cast<std::uint8_t>(i * 16);  // Colormap entry i
    cab[17 + 3 * i] = i;
    cab[18 + 3 * i] = 200;
  }
  // Plane p, byte 0: bit 7 − x is bit p of pixel x. Pixel 0 = 0b1111,
  // pixel 1 = 0b0101, pixel 2 = 0b0010, pixel 9 (byte 1, bit 6) = 0b1000.
  const Bytes planos = Literales({
      0b11000000, 0b00000000,  // plane 0
      0b10100000, 0b00000000,  // plane 1
      0b11000000, 0b00000000,  // plane 2
      0b10000000, 0b01000000,  // plane 3
  });
  // The plane bytes 0b11000000 equal 192 and would read as an empty run, which is why they went
  // through Literales.
  cab.insert(cab.end(), planos.begin(), planos.end());
  const std::string ruta = dir.Escribir("c16.pcx", cab);
  // A colour that the file does not hold, to show below that drawing from the header's Colormap
  // leaves the global palette alone.
  PaletaActual.tabla[0] = {9, 9, 9};
  ASSERT_TRUE(Cargar(ruta));
  // Pixel 1 is bit 6 of each plane's first byte: 1, 0, 1, 0 for planes 0 to 3, which is 1 + 4 = 5.
  // Pixel 9 has its bit in plane 3 alone, hence 8.
  EXPECT_EQ(Fila(Dibujo(), 0), (Bytes{15, 5, 2, 0, 0, 0, 0, 0, 0, 8}));
  EXPECT_EQ(Dibujo().PaletaAdjunta()[5], (ColorRGB{80, 5, 200}));
  // The Colormap fills entries 0 to 15; from 16 on the palette stays empty.
  EXPECT_EQ(Dibujo().PaletaAdjunta()[16], (ColorRGB{}));
  EXPECT_EQ(PaletaActual.tabla[0], (ColorRGB{9, 9, 9}));

  ASSERT_TRUE(Convertir(dir / "c16.qim"));
  const Bytes qim = prueba::LeerTodo(dir / "c16.qim");
  ASSERT_EQ(qim.size(), 1290u);
  // The depth recorded is 4, yet each pixel takes a whole byte: 1280 + 10 = 1290.
  EXPECT_EQ(qim[14], 4);  // bits per pixel
  // The QIM palette starts at byte 512 with 3 bytes per colour, so entry 5 is at 512 + 15, entry
  // 15 at 512 + 45, and 512 + 48 is the first byte past the 16 colours.
  EXPECT_EQ((Bytes{qim[512 + 15], qim[513 + 15], qim[514 + 15]}), (Bytes{80, 5, 200}));
  EXPECT_EQ((Bytes{qim[512 + 45], qim[513 + 45], qim[514 + 45]}), (Bytes{240, 15, 200}));
  EXPECT_EQ(qim[512 + 48], 0);
  EXPECT_EQ(Bytes(qim.begin() + 1280, qim.end()), Fila(Dibujo(), 0));
}

// The header's 16 colours in the cases below: entry i is (16i, 200, 255 − 16i).
ColorRGB DelMapa(int i) {
  // Entry 0 is (0, 200, 255) and entry 1 (16, 200, 239), neither black nor white, so a one-bit
  // picture drawn from the header would be noticed.
  return {static_cast<std::uint8_t>(16 * i), 200, static_cast<std::uint8_t>(255 - 16 * i)};
}

TEST_F(PCX, EveryPlaneLayoutIsDrawnAndConvertedToItsColours) {
  const ColorRGB kN{0, 0, 0}, kB{255, 255, 255};
  const auto M = DelMapa;
  // The name gives bits × planes. The expected colours are listed once per case and hold for both
  // the drawing and the converted file.
  struct Caso {
    const char* caso;
    std::uint8_t bits, planos;
    std::int16_t ancho;
    Bytes linea;  // one decoded scan line, plane after plane
    std::vector<ColorRGB> colores;
    std::uint8_t bits_qim;
  };
  const Caso casos[] = {
      // Where the peers differ, the format's own colours for one bit: 0 black,
      // 1 white, whatever the header holds. Pillow shows black and white;
      // ImageMagick white for 0 and black for 1; pcxtoppm the header's two
      // colours (black and white when they are equal).
      {"1 x 1", 1, 1, 8, {0b10110010}, {kB, kN, kB, kB, kN, kN, kB, kN}, 1},
      // ImageMagick and pcxtoppm take the header's first 4 colours, not the
      // CGA background and palette bits; Pillow refuses the file.
      {"2 x 1", 2, 1, 8, {0b00011011, 0b11100100}, {M(0), M(1), M(2), M(3), M(3), M(2), M(1), M(0)}, 2},
      {"4 x 1", 4, 1, 16, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
       {M(0), M(1), M(2), M(3), M(4), M(5), M(6), M(7), M(8), M(9), M(10), M(11), M(12), M(13), M(14), M(15)}, 4},
      // Bit p of an index from plane p.
      {"1 x 2", 1, 2, 8, {0b11110000, 0b11001100}, {M(3), M(3), M(1), M(1), M(2), M(2), M(0), M(0)}, 2},
      {"1 x 3", 1, 3, 8, {0b11110000, 0b11001100, 0b10101010},
       {M(7), M(3), M(5), M(1), M(6), M(2), M(4), M(0)}, 3},
      {"8 x 3", 8, 3, 2, {10, 20, 30, 40, 50, 60}, {{10, 30, 50}, {20, 40, 60}}, 8},
      // The fourth plane is not shown: ImageMagick shows the first three as
      // they are; pcxtoppm scales them by the fourth; Pillow refuses.
      {"8 x 4", 8, 4, 2, {10, 20, 30, 40, 50, 60, 0, 128}, {{10, 30, 50}, {20, 40, 60}}, 8},
  };
  for (const Caso& c : casos) {
    Cabecera cab;
    cab.bits = c.bits;
    cab.planos = c.planos;
    cab.xmax = static_cast<std::int16_t>(c.ancho - 1);
    // Bytes per plane: the 6 bytes of "8 x 3" make three planes of 2, one byte per pixel.
    cab.bytes_linea = static_cast<std::uint16_t>(c.linea.size() / c.planos);
    Bytes archivo = cab.Datos();
    for (int i = 0; i < 16; ++i) {
      const ColorRGB m = M(i);
      archivo[16 + 3 * i] = m.r, archivo[17 + 3 * i] = m.g, archivo[18 + 3 * i] = m.b;
    }
    // Values such as 0xCD or 0b11110000 are above 191 and need their run byte; the table lists
    // them decoded.
    const Bytes lineas = Literales(c.linea);
    archivo.insert(archivo.end(), lineas.begin(), lineas.end());
    ASSERT_TRUE(Cargar(dir.Escribir("capas.pcx", archivo))) << c.caso;
    std::vector<ColorRGB> vistos;
    for (std::int32_t x = 0; x < c.ancho; ++x) {
      // Indexed pictures are looked up in their own palette and true-colour ones read directly, so
      // both end as a list of colours.
      if (const Bitmap* b = e.visor().Indexada()) {
        vistos.push_back(b->PaletaAdjunta()[b->Pixel(x, 0)]);
      } else {
        // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the casts drop whatever
        // lies above.
        const std::uint32_t v = e.visor().Color()->Pixel(x, 0);
        vistos.push_back({static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                          static_cast<std::uint8_t>(v)});
      }
    }
    // In "2 x 1" the byte 0b00011011 splits from the high bits down into 00, 01, 10, 11, which are
    // entries 0 to 3. In "1 x 3" pixel 1 has the bits 1, 1, 0 in planes 0 to 2, which is index 3.
    EXPECT_EQ(vistos, c.colores) << c.caso;
    // Eight bits means true colour here because the table has no case of a single 8-bit plane.
    EXPECT_EQ(e.visor().Color() != nullptr, c.bits == 8) << c.caso;

    ASSERT_TRUE(Convertir(dir / "capas.qim")) << c.caso;
    const Bytes qim = prueba::LeerTodo(dir / "capas.qim");
    // The target has one byte per pixel even for a true-colour source, whose colours are put into
    // the palette.
    ASSERT_EQ(qim.size(), 1280u + static_cast<std::size_t>(c.ancho)) << c.caso;
    EXPECT_EQ(qim[14], c.bits_qim) << c.caso;
    std::vector<ColorRGB> en_qim;
    for (std::int32_t x = 0; x < c.ancho; ++x) {
      // Follows the pixel's index to its palette entry. Colours are compared, not indices, since
      // the numbering of a true-colour picture's palette is up to the converter.
      const std::size_t i = 512 + 3 * std::size_t{qim[1280 + static_cast<std::size_t>(x)]};
      en_qim.push_back({qim[i], qim[i + 1], qim[i + 2]});
    }
    EXPECT_EQ(en_qim, c.colores) << c.caso;
  }
}

TEST_F(PCX, ListingHas16LinesWithSignedFields) {
  Cabecera c = De256(1, 1, 3);
  // With both bounds at −1 the width is −1 − (−1) + 1 = 1, so the file still loads.
  c.xmin = -1;
  c.xmax = -1;
  Bytes archivo = ArchivoPCX(c, {0, 0});
  // Cabecera has no members for these fields, so they are written straight into the file's bytes.
  prueba::PonerLE16(archivo, 12, 300);     // HDpi
  prueba::PonerLE16(archivo, 14, 72);      // VDpi
  archivo[64] = 7;                         // Reserved
  prueba::PonerLE16(archivo, 68, 1);       // PaletteInfo
  // The top bit is set: read as a signed 16-bit number it must be listed as −32768, not 32768.
  prueba::PonerLE16(archivo, 70, 0x8000);  // HscreenSize
  prueba::PonerLE16(archivo, 72, 480);     // VscreenSize
  ASSERT_TRUE(Cargar(dir.Escribir("l.pcx", archivo)));
  // The lines follow the order of the fields in the header; the Colormap between VDpi and Reserved
  // is left out.
  EXPECT_EQ(Listado(), (std::vector<std::string>{
                           "Tipo : 10", "Versión : 3", "Codificación : 1", "Bits por pixel : 8",
                           "X mínimo : -1", "Y mínimo : 0", "X máximo : -1", "Y máximo : 0",
                           "Resoluc. horiz.: 300", "Resoluc. vertic.: 72", "Reservado : 7",
                           "Planos : 1", "Bytes por linea por plano : 1",
                           "Información de la paleta: 1", "Num. pixels horz. : -32768",
                           "Num. pixels vert. : 480"}));
}

TEST_F(PCX, GaugeMovesOncePerRow) {
  // With 3 rows the steps are 33.3, 66.7 and 100, rounded to the nearest: 33, 67, 100.
  ASSERT_TRUE(Cargar(dir.Escribir("g3.pcx", ArchivoPCX(De256(1, 3, 3), {1, 2, 3}))));
  // 0 is the gauge's value at start, so it is not repainted.
  EXPECT_EQ(e.indicador.Valores(), (std::vector<std::int32_t>{33, 67, 100}));

  ASSERT_TRUE(Cargar(dir.Escribir("g4.pcx", ArchivoPCX(De256(1, 4, 3), {1, 2, 3, 4}))));
  e.indicador.Olvidar();
  ASSERT_TRUE(Convertir(dir / "g4.qim"));
  // The load left the gauge at 100, so this time the starting 0 is a change and is painted.
  EXPECT_EQ(e.indicador.Valores(), (std::vector<std::int32_t>{0, 25, 50, 75, 100}));
  EXPECT_FALSE(e.indicador.Visible());
}

TEST_F(PCX, NegativeYminIsDrawnAndConverted) {
  Cabecera c = De256(2, 1, 3);
  // Three rows, from 1 − (−1) + 1. Taken as unsigned, ymin would be 65535 and the height would
  // come out wrong.
  c.ymin = -1;
  c.ymax = 1;  // 3 rows
  ASSERT_TRUE(Cargar(dir.Escribir("n.pcx", ArchivoPCX(c, {1, 2, 3, 4, 5, 6}))));
  EXPECT_EQ(Dibujo().Alto(), 3);
  EXPECT_EQ(Fila(Dibujo(), 2), (Bytes{5, 6}));
  ASSERT_TRUE(Convertir(dir / "n.qim"));
  const Bytes qim = prueba::LeerTodo(dir / "n.qim");
  ASSERT_EQ(qim.size(), 1286u);
  EXPECT_EQ(Bytes(qim.begin() + 1280, qim.end()), (Bytes{1, 2, 3, 4, 5, 6}));
}

// For a warning, `texto` is just the beginning: the loop adds the file's path, which is not known
// until the file is written.
struct Fallo {
  const char* caso;
  Bytes archivo;
  Tipo tipo;
  std::string texto;
};

TEST_F(PCX, EachFailureShowsOneMessageAndDrawsNothing) {
  const Bytes bueno = ArchivoPCX(De256(4, 4), Bytes(16, 1), 12, PaletaDePrueba());
  // One byte short of the 4 × 4 = 16 that the header promises.
  Bytes lineas_cortadas = ArchivoPCX(De256(4, 4, 3), Bytes(15, 1));
  // The file ends on a run byte, so the fourth pixel has a count but no value.
  Bytes run_cortado = ArchivoPCX(De256(4, 1, 3), {1, 2, 3, 0xC1});
  Cabecera ancho0 = De256(4, 4, 3);
  // −1 − 0 + 1 = 0 columns.
  ancho0.xmax = -1;
  Cabecera alto_negativo = De256(4, 4, 3);
  // −2 − 0 + 1 = −1, which as an unsigned 16-bit count of rows is 65535.
  alto_negativo.ymax = -2;
  Cabecera alto0 = De256(4, 4, 3);
  alto0.ymax = -1;
  Cabecera enorme = De256(4, 4, 3);
  // 32767 + 32768 + 1 = 65536, which does not fit in 16 bits and would wrap to 0; the message
  // expected below names the full number.
  enorme.xmin = -32768;
  enorme.xmax = 32767;
  enorme.bytes_linea = 65535;
  // Each pair FF FF is a run of 63, so the 72 bytes give 36 × 63 = 2268 pixels, not even one line
  // of 4096.
  Cabecera grande = De256(4096, 4096, 3);
  Cabecera linea_corta = De256(10, 1, 3);
  linea_corta.bytes_linea = 9;
  Cabecera planos_cortos;
  planos_cortos.planos = 4;
  planos_cortos.bits = 1;
  planos_cortos.xmax = 16;  // 17 pixels in planes of 2 bytes
  planos_cortos.bytes_linea = 2;
  Cabecera color_corta = De256(3, 1, 3);
  color_corta.planos = 3;
  color_corta.bytes_linea = 2;  // 3 pixels in planes of 2 bytes
  Cabecera mono_corta = De256(9, 1, 3);
  mono_corta.bits = 1;
  mono_corta.bytes_linea = 1;  // 9 pixels in 8 bits
  Cabecera color_cortada = De256(4, 4, 3);
  // Four planes of 4 bytes in 4 rows need 64 bytes; the case supplies 60.
  color_cortada.planos = 4;
  const std::string kFin = "Read beyond end of file.";
  const Fallo casos[] = {
      {"header cut", Bytes(bueno.begin(), bueno.begin() + 100), Tipo::Advertencia, "Error reading file - "},
      {"empty file", {}, Tipo::Advertencia, "Error reading file - "},
      {"lines cut", lineas_cortadas, Tipo::Error, kFin},
      {"run without its value", run_cortado, Tipo::Error, kFin},
      {"version 5 shorter than its palette", ArchivoPCX(De256(4, 4), Bytes(16, 1)), Tipo::Error, kFin},
      {"4096 x 4096 in 200 bytes", ArchivoPCX(grande, Bytes(72, 0xFF)), Tipo::Error, kFin},
      {"width 0", ArchivoPCX(ancho0, {}), Tipo::Error,
       "Dimensiones de imagen no admitidas: 0 x 4 pixeles."},
      {"Ymax 2 below Ymin: 65535 rows that the file cannot hold", ArchivoPCX(alto_negativo, {}), Tipo::Error,
       kFin},
      {"height 0", ArchivoPCX(alto0, {}), Tipo::Error, "Division by zero."},
      {"65536 wide", ArchivoPCX(enorme, {}), Tipo::Error,
       "Dimensiones de imagen no admitidas: 65536 x 4 pixeles."},
      {"lines shorter than the width", ArchivoPCX(linea_corta, Bytes(9, 0)), Tipo::Error,
       "Las líneas de la imagen PCX son más cortas que su anchura."},
      {"planes shorter than the width", ArchivoPCX(planos_cortos, Bytes(8, 0)), Tipo::Error,
       "Las líneas de la imagen PCX son más cortas que su anchura."},
      {"true-colour planes shorter than the width", ArchivoPCX(color_corta, Bytes(6, 0)), Tipo::Error,
       "Las líneas de la imagen PCX son más cortas que su anchura."},
      {"one bit, a line shorter than the width", ArchivoPCX(mono_corta, Bytes(1, 0)), Tipo::Error,
       "Las líneas de la imagen PCX son más cortas que su anchura."},
      {"true colour, lines cut", ArchivoPCX(color_cortada, Bytes(60, 1)), Tipo::Error, kFin},
  };
  for (const Fallo& c : casos) {
    e.cajas.Olvidar();
    const std::string ruta = dir.Escribir("f.pcx", c.archivo);
    EXPECT_FALSE(Cargar(ruta)) << c.caso;
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u) << c.caso;
    EXPECT_EQ(e.cajas.Mostradas()[0].tipo, c.tipo) << c.caso;
    // The read warnings end with the path of the file; the errors are compared whole.
    const std::string texto = c.tipo == Tipo::Advertencia ? c.texto + ruta : c.texto;
    EXPECT_EQ(e.cajas.Mostradas()[0].texto, texto) << c.caso;
    EXPECT_FALSE(e.visor().Visible()) << c.caso;
    // A failure halfway through the rows must hide the gauge too.
    EXPECT_FALSE(e.indicador.Visible()) << c.caso;
  }
}

TEST_F(PCX, EveryCutInsideTheScanLinesFailsCleanly) {
  Bytes datos;
  for (int i = 0; i < 40; ++i) {
    // Three bytes that decode to four: i itself and a run of 3. Forty of them give 160, exactly
    // the 8 × 20 pixels, with no byte to spare.
    datos.insert(datos.end(), {static_cast<std::uint8_t>(i), 0xC3, static_cast<std::uint8_t>(200 + i % 50)});
  }
  const Bytes archivo = ArchivoPCX(De256(8, 20, 3), datos);
  // The whole file has to load, or the failures below would prove nothing about the cuts.
  ASSERT_TRUE(Cargar(dir.Escribir("t.pcx", archivo)));
  // The file has 128 + 120 = 248 bytes: lengths below 128 cut the header, 128 to 247 the lines.
  // The longest cut ends on a run byte without its value.
  for (std::size_t n = 0; n < archivo.size(); ++n) {
    e.cajas.Olvidar();
    EXPECT_FALSE(Cargar(dir.Escribir("t.pcx", Bytes(archivo.begin(), archivo.begin() + n)))) << n;
    EXPECT_EQ(e.cajas.Mostradas().size(), 1u) << n;
  }
}

TEST_F(PCX, ConversionFailuresLeaveNoTarget) {
  // This is the one load of the test; the cases below change the file on disk while the module
  // still holds what was read here.
  const std::string ruta = dir.Escribir("s.pcx", ArchivoPCX(De256(2, 2, 3), {1, 2, 3, 4}));
  ASSERT_TRUE(Cargar(ruta));
  struct Caso {
    const char* caso;
    Bytes ahora;  // what the source holds when converting
    std::string texto;
  };
  Bytes otra_cabecera = ArchivoPCX(De256(2, 2, 3), {1, 2, 3, 4});
  // Xmin 1 makes the picture one pixel wide instead of two, while the file keeps its length.
  otra_cabecera[4] = 1;  // Xmin
  const Caso casos[] = {
      {"source cut", ArchivoPCX(De256(2, 2, 3), {1, 2, 3}), "La imagen PCX ha cambiado desde que se cargó."},
      {"source no longer PCX", Bytes(200, 0), "La imagen PCX ha cambiado desde que se cargó."},
      {"source changed", otra_cabecera, "La imagen PCX ha cambiado desde que se cargó."},
  };
  for (const Caso& c : casos) {
    e.cajas.Olvidar();
    // Written over the same path, since the conversion goes back to the file that was loaded.
    dir.Escribir("s.pcx", c.ahora);
    EXPECT_FALSE(Convertir(dir / "s.qim")) << c.caso;
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u) << c.caso;
    EXPECT_EQ(e.cajas.Mostradas()[0].texto, c.texto) << c.caso;
    // A refused conversion must not leave a QIM file behind, not even a partial one.
    EXPECT_FALSE(prueba::Existe(dir / "s.qim")) << c.caso;
    EXPECT_FALSE(e.indicador.Visible()) << c.caso;
  }
}

TEST_F(PCX, ConversionRefusesASourceReplacedSinceTheLoad) {
  // Same header and size, other pixels, renamed into its place.
  const std::string ruta = dir.Escribir("s.pcx", ArchivoPCX(De256(2, 2, 3), {1, 2, 3, 4}));
  ASSERT_TRUE(Cargar(ruta));
  // The new file is complete before it takes the old one's name. Header and length are equal, so
  // neither of them can reveal the change.
  std::filesystem::rename(dir.Escribir("t.pcx", ArchivoPCX(De256(2, 2, 3), {4, 3, 2, 1})), ruta);
  e.cajas.Olvidar();
  EXPECT_FALSE(Convertir(dir / "s.qim"));
  ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
  EXPECT_EQ(e.cajas.Mostradas()[0].texto, "La imagen PCX ha cambiado desde que se cargó.");
  EXPECT_FALSE(prueba::Existe(dir / "s.qim"));
}

// The published test suites, where they are present.
class PCXPublicos : public PCX {
 protected:
  // Skipping in SetUp keeps the test bodies from running, so they may build paths without checking
  // the folder.
  void SetUp() override {
    if (prueba::CarpetaDatosPrueba().empty()) GTEST_SKIP() << "no test data";
  }
  std::string Ruta(const std::string& relativa) { return prueba::CarpetaDatosPrueba() + "/" + relativa; }
};

TEST_F(PCXPublicos, DecodesAsTheReferencePicture) {
  const std::pair<const char*, const char*> casos[] = {
      {"image-rs/images/pcx/images/256-palette.pcx",
       "image-rs/reference/pcx/images/256-palette.pcx.7308a650.png"},
  };
  for (const auto& [pcx, png] : casos) {
    ASSERT_TRUE(Cargar(Ruta(pcx))) << pcx;
    // A common format, so that pixels compare alike however the PNG stores them.
    const QImage referencia = QImage(QString::fromStdString(Ruta(png))).convertToFormat(QImage::Format_RGB32);
    // The loops run over the size of the drawing, so the reference must match it first. A PNG that
    // could not be read has width 0 and stops here.
    ASSERT_EQ(referencia.width(), Dibujo().Ancho()) << pcx;
    ASSERT_EQ(referencia.height(), Dibujo().Alto()) << pcx;
    for (std::int32_t y = 0; y < Dibujo().Alto(); ++y) {
      for (std::int32_t x = 0; x < Dibujo().Ancho(); ++x) {
        // The palettes may be ordered differently from the PNG's, so the colours are compared and
        // not the indices.
        const ColorRGB c = Dibujo().PaletaAdjunta()[Dibujo().Pixel(x, y)];
        const QRgb r = referencia.pixel(x, y);
        ASSERT_EQ((Bytes{c.r, c.g, c.b}),
                  (Bytes{static_cast<std::uint8_t>(qRed(r)), static_cast<std::uint8_t>(qGreen(r)),
                         static_cast<std::uint8_t>(qBlue(r))}))
            << pcx << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(PCXPublicos, OddStrideAndSixteenColourSamples) {
  ASSERT_TRUE(Cargar(Ruta("pillow/odd_stride.pcx")));
  EXPECT_EQ(Dibujo().Ancho(), 371);
  EXPECT_EQ(Dibujo().Alto(), 150);
  // Four planes of 2 bytes in a 1 x 1 picture: index 3, pure red in its Colormap.
  ASSERT_TRUE(Cargar(Ruta("pillow/p_4_planes.pcx")));
  EXPECT_EQ(Dibujo().PaletaAdjunta()[Dibujo().Pixel(0, 0)], (ColorRGB{255, 0, 0}));
  ASSERT_TRUE(Cargar(Ruta("twelvemonkeys/pcx/rose.pcx")));
  EXPECT_EQ(Dibujo().Ancho(), 38);
}

TEST_F(PCXPublicos, InvalidSamplesAreRefusedWithOneMessage) {
  for (const char* f : {"pillow/01r_00.pcx", "pillow/ossfuzz-4836216264589312.pcx"}) {
    e.cajas.Olvidar();
    EXPECT_FALSE(Cargar(Ruta(f))) << f;
    // A damaged file gives one box, whichever step of the load refuses it.
    EXPECT_EQ(e.cajas.Mostradas().size(), 1u) << f;
  }
}

}  // namespace
}  // namespace imagiro
